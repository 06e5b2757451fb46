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
  set_target_properties(AngelScript::AngelScript PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${AngelScript_INCLUDE_DIR};${AngelScript_ADDON_INCLUDE_DIR}"
    INTERFACE_COMPILE_DEFINITIONS "AS_USE_NAMESPACE"
    INTERFACE_LINK_LIBRARIES "${AngelScript_ADDON_LIBRARY};${AngelScript_LIBRARY};Threads::Threads")
endif()
mark_as_advanced(AngelScript_INCLUDE_DIR AngelScript_ADDON_INCLUDE_DIR
                 AngelScript_LIBRARY AngelScript_ADDON_LIBRARY)
