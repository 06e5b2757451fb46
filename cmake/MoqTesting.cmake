# moq_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# The test carries the label of its folder under tests/ ('/' turned into '-');
# real-time tests add LABELS realtime so the ThreadSanitizer build picks them up.
find_package(GTest REQUIRED)

function(moq_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} moq_testsupport GTest::gtest_main GTest::gmock Threads::Threads)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "-" _folder_label "${_rel}")
  add_dependencies(${name} moq_resources)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${_folder_label};${T_LABELS}"
    ENVIRONMENT "MOQ_SOURCE_DIR=${CMAKE_SOURCE_DIR};MOQ_RESOURCES_DIR=${MOQ_RESOURCES_BUILD_DIR};QT_QPA_PLATFORM=offscreen;UBSAN_OPTIONS=print_stacktrace=1;ASAN_OPTIONS=detect_leaks=1"
    TIMEOUT 600)
endfunction()
