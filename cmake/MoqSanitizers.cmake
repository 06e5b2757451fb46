# MOQ_SANITIZE: empty, "address;undefined" or "thread".
set(MOQ_SANITIZE "" CACHE STRING "Sanitizers to build with (address;undefined or thread)")
if(MOQ_SANITIZE)
  list(JOIN MOQ_SANITIZE "," _moq_san)
  add_compile_options(-fsanitize=${_moq_san} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_moq_san})
  if("undefined" IN_LIST MOQ_SANITIZE)
    # GCC leaves float-to-integer conversions out of range out of "undefined": checked as well.
    add_compile_options(-fsanitize=float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow)
    add_link_options(-fsanitize=float-cast-overflow)
    # The script engine keeps script values (strings among them) and call arguments
    # on its own stack, which is only 4-byte aligned; string code instantiated in any
    # of our libraries (the add-ons bind to whichever copy is exported first) and the
    # autowrapper then touch 8-byte types there. Harmless on x86-64 and arm64, but the
    # alignment check would stop every script that builds a string.
    add_compile_options(-fno-sanitize=alignment)
  endif()
endif()

# Shared libraries and plug-ins are linked with --no-undefined, so a symbol missing
# from them shows when they are built rather than when a host loads them. clang
# leaves the sanitizer runtimes and the fuzz build's coverage runtime to the
# executable: there a library's calls into them stay open until it is loaded.
set(MOQ_LINK_NO_UNDEFINED -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (MOQ_SANITIZE OR MOQ_BUILD_FUZZ))
  set(MOQ_LINK_NO_UNDEFINED)
endif()
