# Warnings for the project's own targets.
add_compile_options(-Wall -Wextra)

# g++ 12 reports -Wrestrict inside std::string concatenation ("text" + str) in
# optimised builds, a false positive of that compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
