# Finds Debian's angelscript-dev (the engine and its add-ons library).
# The library is built with AS_USE_NAMESPACE: every user must define it, so the
# imported target carries the definition.
#
#   AngelScript::AngelScript   engine, add-ons and pthread
find_path(AngelScript_INCLUDE_DIR angelscript.h)
find_path(AngelScript_ADDON_INCLUDE_DIR scriptbuilder.h PATH_SUFFIXES angelscript)
find_library(AngelScript_LIBRARY angelscript)
find_library(AngelScript_ADDON_LIBRARY angelscript-addon)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(AngelScript
  REQUIRED_VARS AngelScript_LIBRARY AngelScript_ADDON_LIBRARY
                AngelScript_INCLUDE_DIR AngelScript_ADDON_INCLUDE_DIR)

if(AngelScript_FOUND AND NOT TARGET AngelScript::AngelScript)
  find_package(Threads REQUIRED)
  add_library(AngelScript::AngelScript INTERFACE IMPORTED)
  # Debian's scriptfilesystem.h includes "../scriptarray/scriptarray.h" and
  # "../datetime/datetime.h" (the add-ons' source-tree layout). Forwarding headers in
  # the build tree, reached through an include folder next to them, resolve both.
  set(_as_shim ${CMAKE_BINARY_DIR}/angelscript-shim)
  file(MAKE_DIRECTORY ${_as_shim}/include)
  foreach(_addon scriptarray datetime)
    set(_shim_header ${_as_shim}/${_addon}/${_addon}.h)
    if(NOT EXISTS ${_shim_header})
      file(WRITE ${_shim_header} "#pragma once\n#include <${_addon}.h>\n")
    endif()
  endforeach()
  set_target_properties(AngelScript::AngelScript PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${AngelScript_INCLUDE_DIR};${AngelScript_ADDON_INCLUDE_DIR};${_as_shim}/include"
    INTERFACE_COMPILE_DEFINITIONS "AS_USE_NAMESPACE"
    INTERFACE_LINK_LIBRARIES "${AngelScript_ADDON_LIBRARY};${AngelScript_LIBRARY};Threads::Threads")
endif()
mark_as_advanced(AngelScript_INCLUDE_DIR AngelScript_ADDON_INCLUDE_DIR
                 AngelScript_LIBRARY AngelScript_ADDON_LIBRARY)
