# One ctest entry per GoogleTest suite rather than per test: a process of the sanitizer trees
# spends about a second starting and ending (the sanitizers' globals, the leak scan at exit),
# more than most single tests run. The suites are listed when ctest starts, as
# gtest_discover_tests does; a failing entry's output ends with the names of its failed tests.

set(ZERNO_ADD_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/AddTestSuites.cmake")

# What a GoogleTest program prints when its filter matched nothing (with or without colour):
# an entry that runs no test has checked nothing and must not pass.
set(ZERNO_NO_TEST_RAN "0 tests from 0 test suites ran\\.")

# zerno_fail_when_no_test_runs(test...): the GoogleTest entries fail when they run no test.
function(zerno_fail_when_no_test_runs)
    set_tests_properties(${ARGN} PROPERTIES FAIL_REGULAR_EXPRESSION "${ZERNO_NO_TEST_RAN}")
endfunction()

# zerno_add_test_suites(target [LABELS label...]): a ctest entry for each suite of the test
# program, run in this folder, through the target's CROSSCOMPILING_EMULATOR when it has one.
function(zerno_add_test_suites target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS")
    get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(zerno_suites_program [==[$<TARGET_FILE:${target}>]==])
set(zerno_suites_emulator [==[${emulator}]==])
set(zerno_suites_folder [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(zerno_suites_labels [==[${arg_LABELS}]==])
set(zerno_suites_no_test_ran [==[${ZERNO_NO_TEST_RAN}]==])
set(zerno_suites_tests_file [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_tests.cmake]==])
set(zerno_suites_set_up \"\${CMAKE_CURRENT_LIST_FILE}\")
include([==[${ZERNO_ADD_TEST_SUITES_SCRIPT}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
