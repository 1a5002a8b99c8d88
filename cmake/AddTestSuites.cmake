# Run by ctest for each program of zerno_add_test_suites (TestSuites.cmake): adds one test per
# suite, listing the program's suites again only when the program or its set-up changed.

if(NOT EXISTS "${zerno_suites_program}")
    get_filename_component(zerno_suites_name "${zerno_suites_program}" NAME)
    add_test(${zerno_suites_name}_NOT_BUILT ${zerno_suites_name}_NOT_BUILT)
    return()
endif()

if(NOT EXISTS "${zerno_suites_tests_file}"
   OR NOT "${zerno_suites_tests_file}" IS_NEWER_THAN "${zerno_suites_program}"
   OR NOT "${zerno_suites_tests_file}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
   OR NOT "${zerno_suites_tests_file}" IS_NEWER_THAN "${zerno_suites_set_up}")
    # Every suite, whatever GTEST_FILTER says in the environment: the list is kept for later
    # runs, which a filtered one would shrink.
    execute_process(
        COMMAND ${zerno_suites_emulator} "${zerno_suites_program}" --gtest_list_tests --gtest_filter=*
        WORKING_DIRECTORY "${zerno_suites_folder}"
        TIMEOUT 60
        RESULT_VARIABLE zerno_suites_result
        OUTPUT_VARIABLE zerno_suites_listing
        ERROR_VARIABLE zerno_suites_listing)
    if(NOT zerno_suites_result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${zerno_suites_program} failed (${zerno_suites_result}):\n${zerno_suites_listing}")
    endif()

    set(zerno_suites_command "")
    foreach(part IN LISTS zerno_suites_emulator ITEMS "${zerno_suites_program}")
        string(APPEND zerno_suites_command " [==[${part}]==]")
    endforeach()
    set(zerno_suites_properties " WORKING_DIRECTORY [==[${zerno_suites_folder}]==]")
    string(APPEND zerno_suites_properties " FAIL_REGULAR_EXPRESSION [==[${zerno_suites_no_test_ran}]==]")
    if(zerno_suites_labels)
        string(APPEND zerno_suites_properties " LABELS [==[${zerno_suites_labels}]==]")
    endif()

    # A suite's line has no indent and ends with a dot, before any "# TypeParam = ..." note.
    string(REPLACE "\n" ";" zerno_suites_lines "${zerno_suites_listing}")
    set(zerno_suites_content "")
    foreach(line IN LISTS zerno_suites_lines)
        string(REGEX REPLACE " *#.*$" "" line "${line}")
        if(line MATCHES "^([^ ].*)\\.$")
            string(APPEND zerno_suites_content
                "add_test([==[${CMAKE_MATCH_1}]==]${zerno_suites_command} [==[--gtest_filter=${CMAKE_MATCH_1}.*]==])\n"
                "set_tests_properties([==[${CMAKE_MATCH_1}]==] PROPERTIES${zerno_suites_properties})\n")
        endif()
    endforeach()
    file(WRITE "${zerno_suites_tests_file}" "${zerno_suites_content}")
endif()

include("${zerno_suites_tests_file}")
