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
