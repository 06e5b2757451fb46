# Builds the script engine and the add-ons we use from Debian's source package of
# angelscript (2.35.1+ds-3, Debian's patches applied), which scripts/setup unpacks in
# build/deps/. Debian's binary build keeps the library's debug assertions; one of
# them ends the process when an object reaches a million references, so the engine
# is compiled here with NDEBUG and otherwise as Debian's build compiles it
# (debian/rules and debian/Makefile): -O2, its hardening flags, -fPIC, and
# -fno-strict-aliasing for the engine. The library is built with AS_USE_NAMESPACE:
# every user must define it, so the target carries the definition.
#
#   AngelScript::AngelScript   engine, add-ons and pthread (static, position-independent)
set(AngelScript_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/deps/angelscript-2.35.1+ds-3"
    CACHE PATH "Debian's angelscript source package, unpacked (scripts/setup fetches it)")

include(FindPackageHandleStandardArgs)
if(NOT EXISTS "${AngelScript_SOURCE_DIR}/angelscript/source/as_scriptengine.cpp")
  message(STATUS "The script engine's source is missing in ${AngelScript_SOURCE_DIR}: run scripts/setup")
endif()
find_path(AngelScript_INCLUDE_DIR angelscript.h
          PATHS "${AngelScript_SOURCE_DIR}/angelscript/include" NO_DEFAULT_PATH)
find_package_handle_standard_args(AngelScript REQUIRED_VARS AngelScript_INCLUDE_DIR)

if(AngelScript_FOUND AND NOT TARGET AngelScript::AngelScript)
  find_package(Threads REQUIRED)
  set(_as_src "${AngelScript_SOURCE_DIR}/angelscript/source")
  set(_as_addon "${AngelScript_SOURCE_DIR}/add_on")

  # The engine's sources as its gnuc makefile lists them; those for other processors
  # compile to nothing here, and only this processor's assembly is added.
  set(_as_engine_sources
    as_atomic as_builder as_bytecode as_callfunc as_callfunc_arm as_callfunc_arm64
    as_callfunc_mips as_callfunc_ppc as_callfunc_ppc_64 as_callfunc_sh4 as_callfunc_x86
    as_callfunc_x64_gcc as_callfunc_x64_mingw as_compiler as_context as_configgroup
    as_datatype as_generic as_gc as_globalproperty as_memory as_module as_objecttype
    as_outputbuffer as_parser as_restore as_scriptcode as_scriptengine as_scriptfunction
    as_scriptnode as_scriptobject as_string as_string_util as_thread as_tokenizer
    as_typeinfo as_variablescope)
  list(TRANSFORM _as_engine_sources PREPEND "${_as_src}/")
  list(TRANSFORM _as_engine_sources APPEND ".cpp")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)")
    enable_language(ASM)
    list(APPEND _as_engine_sources "${_as_src}/as_callfunc_arm64_gcc.S")
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    enable_language(ASM)
    list(APPEND _as_engine_sources "${_as_src}/as_callfunc_arm_gcc.S")
  endif()

  # Only the add-ons the project registers or calls.
  set(_as_addon_sources
    contextmgr/contextmgr datetime/datetime debugger/debugger scriptarray/scriptarray
    scriptbuilder/scriptbuilder scriptdictionary/scriptdictionary scriptfile/scriptfile
    scriptfile/scriptfilesystem scripthelper/scripthelper scriptmath/scriptmath
    scriptstdstring/scriptstdstring scriptstdstring/scriptstdstring_utils)
  set(_as_addon_dirs autowrapper)
  foreach(_s IN LISTS _as_addon_sources)
    get_filename_component(_d "${_s}" DIRECTORY)
    list(APPEND _as_addon_dirs "${_d}")
  endforeach()
  list(REMOVE_DUPLICATES _as_addon_dirs)
  list(TRANSFORM _as_addon_dirs PREPEND "${_as_addon}/")
  list(TRANSFORM _as_addon_sources PREPEND "${_as_addon}/")
  list(TRANSFORM _as_addon_sources APPEND ".cpp")

  # Debian's flags (dpkg-buildflags with hardening=+all; its warnings are silenced),
  # set here in full: the project's warnings, sanitizers and fuzz instrumentation
  # stay on our own code, as they did while the engine came as a binary package.
  set(_as_options -O2 -fstack-protector-strong -fstack-clash-protection -Wformat
      -Werror=format-security -w)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    list(APPEND _as_options -fcf-protection)
  endif()
  set(_as_definitions AS_USE_NAMESPACE NDEBUG _FORTIFY_SOURCE=2)

  # Our patches to the library (cmake/patches, each explained in docs/script-build.md)
  # are applied to copies in the build tree, and those copies are compiled in place of
  # the files they patch: the unpacked source stays as Debian ships it, and a build from
  # any source folder, new or unpacked long ago, compiles the patched files. A patch or
  # a source file that changes makes the copies again.
  set(_as_patches "${CMAKE_CURRENT_LIST_DIR}/patches/angelscript-default-arg-failure.patch"
                  "${CMAKE_CURRENT_LIST_DIR}/patches/angelscript-switch-values-near-limit.patch")
  set(_as_patched_dir "${CMAKE_BINARY_DIR}/angelscript-patched")
  set(_as_patched_files "")
  foreach(_p IN LISTS _as_patches)
    file(STRINGS "${_p}" _targets REGEX "^\\+\\+\\+ b/")
    list(TRANSFORM _targets REPLACE "^\\+\\+\\+ b/([^\t]*).*$" "\\1")
    list(APPEND _as_patched_files ${_targets})
  endforeach()
  list(REMOVE_DUPLICATES _as_patched_files)
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_as_patches})
  set(_as_patch_outputs "")
  set(_as_patch_inputs "")
  foreach(_f IN LISTS _as_patched_files)
    if(NOT _f MATCHES "\\.cpp$")
      message(FATAL_ERROR "${_f}: only the library's .cpp files are patched (a header would need its copy first on the include path)")
    endif()
    list(APPEND _as_patch_outputs "${_as_patched_dir}/${_f}")
    list(APPEND _as_patch_inputs "${AngelScript_SOURCE_DIR}/${_f}")
    set(_compiled OFF)
    foreach(_list _as_engine_sources _as_addon_sources)
      list(FIND ${_list} "${AngelScript_SOURCE_DIR}/${_f}" _at)
      if(_at GREATER_EQUAL 0)
        list(REMOVE_AT ${_list} ${_at})
        list(INSERT ${_list} ${_at} "${_as_patched_dir}/${_f}")
        set(_compiled ON)
      endif()
    endforeach()
    if(NOT _compiled)
      message(FATAL_ERROR "${_f}: a patch changes a file the build does not compile")
    endif()
  endforeach()
  # Lists reach the script as one argument each.
  string(REPLACE ";" "$<SEMICOLON>" _as_patches_arg "${_as_patches}")
  string(REPLACE ";" "$<SEMICOLON>" _as_patched_files_arg "${_as_patched_files}")
  add_custom_command(
    OUTPUT ${_as_patch_outputs}
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${AngelScript_SOURCE_DIR}" "-DOUTPUT_DIR=${_as_patched_dir}"
            "-DPATCHES=${_as_patches_arg}" "-DFILES=${_as_patched_files_arg}"
            -P "${CMAKE_CURRENT_LIST_DIR}/PatchSources.cmake"
    DEPENDS ${_as_patches} ${_as_patch_inputs} "${CMAKE_CURRENT_LIST_DIR}/PatchSources.cmake"
    COMMENT "Patching the script engine's sources"
    VERBATIM)

  add_library(moq_angelscript STATIC ${_as_engine_sources})
  add_library(moq_angelscript_addon STATIC ${_as_addon_sources})
  foreach(_t moq_angelscript moq_angelscript_addon)
    # Replaces what the directory handed down (warnings, sanitizers).
    set_target_properties(${_t} PROPERTIES
      COMPILE_OPTIONS "${_as_options}"
      POSITION_INDEPENDENT_CODE ON
      CXX_STANDARD 17 CXX_EXTENSIONS ON)
    target_compile_definitions(${_t} PRIVATE ${_as_definitions})
    target_include_directories(${_t} SYSTEM PUBLIC "${AngelScript_INCLUDE_DIR}")
  endforeach()
  target_compile_options(moq_angelscript PRIVATE -fno-strict-aliasing)
  # A patched copy finds its neighbours' headers where they were unpacked.
  target_include_directories(moq_angelscript PRIVATE "${_as_src}")
  # Long messages: the library formats them twice from one spent argument list, and
  # cuts the last character of one that just fills its first buffer;
  # AngelScriptFormat.cpp gives every formatting call its own copy and that byte.
  target_sources(moq_angelscript PRIVATE "${CMAKE_CURRENT_LIST_DIR}/AngelScriptFormat.cpp")
  # The wrappers are linked into whatever takes the option (-u), also where only a
  # shared library it links refers to the wrapped names.
  target_link_options(moq_angelscript INTERFACE "LINKER:--wrap=__vsnprintf_chk" "LINKER:--wrap=vsnprintf"
                      "LINKER:-u,__wrap___vsnprintf_chk" "LINKER:-u,__wrap_vsnprintf")
  target_include_directories(moq_angelscript_addon SYSTEM PUBLIC ${_as_addon_dirs})
  target_link_libraries(moq_angelscript_addon PUBLIC moq_angelscript)
  target_link_libraries(moq_angelscript PUBLIC Threads::Threads)

  add_library(AngelScript::AngelScript INTERFACE IMPORTED)
  set_target_properties(AngelScript::AngelScript PROPERTIES
    INTERFACE_COMPILE_DEFINITIONS "AS_USE_NAMESPACE"
    INTERFACE_LINK_LIBRARIES "moq_angelscript_addon;moq_angelscript;Threads::Threads")
endif()
mark_as_advanced(AngelScript_SOURCE_DIR AngelScript_INCLUDE_DIR)
