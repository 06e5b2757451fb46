# moq_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# The test carries the label of its folder under tests/ ('/' turned into '-');
# real-time tests add LABELS realtime so the ThreadSanitizer build picks them up.
#
# moq_add_ui_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# The same for Qt suites: their main makes an offscreen QApplication, and
# MOQ_SCREENSHOT_DIR names the folder where they leave screenshots for a person.
#
# A test program is compiled as one unit (a unity build): its files spend most of their
# time parsing the same headers. A file that cannot share the unit opts out with
#   set_source_files_properties(File.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# and a comment saying why.
find_package(GTest REQUIRED)

set(MOQ_SCREENSHOT_DIR ${CMAKE_BINARY_DIR}/screenshots)

function(_moq_add_test_with_main name main)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE 0)
  # In the unit a test file is an included file, so the compiler warns of every test whose
  # fixture sits in an anonymous namespace; the whole unit is one program's, the warning is noise.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  # The heap operators the sanitizer builds add to every program stay a unit of their own.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/dispatch/OperatorNew.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} moq_testsupport moq_testpaths ${main} GTest::gmock Threads::Threads)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "-" _folder_label "${_rel}")
  add_dependencies(${name} moq_resources)
  add_test(NAME ${name} COMMAND ${name})
  # The verdicts of trial loads of libraries are kept in the build tree, never in the
  # user's own cache folder.
  set(_env MOQ_SOURCE_DIR=${CMAKE_SOURCE_DIR} MOQ_RESOURCES_DIR=${MOQ_RESOURCES_BUILD_DIR}
    XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache
    QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 ${T_ENV})
  # The timeout only catches a hung program. It stays far from what a loaded two-core
  # machine needs: the longest suite takes 80 s alone and five times that beside six
  # busy processes on the same cores.
  set_tests_properties(${name} PROPERTIES
    LABELS "${_folder_label};${T_LABELS}"
    ENVIRONMENT "${_env}"
    TIMEOUT 1800)
endfunction()

function(moq_add_test name)
  _moq_add_test_with_main(${name} GTest::gtest_main ${ARGN})
endfunction()

function(moq_add_ui_test name)
  _moq_add_test_with_main(${name} moq_uitestsupport ${ARGN}
    ENV MOQ_SCREENSHOT_DIR=${MOQ_SCREENSHOT_DIR}
        LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/common/qt/lsan-qt.supp:print_suppressions=0)
endfunction()
