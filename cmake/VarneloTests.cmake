# The one way to register a test executable.
#
# varnelo_add_test(<name>
#     SOURCES <file>...              the test sources
#     [LIBRARIES <target>...]        what the tests exercise and the support they need
#     [MAIN gtest|gtest_qt|qttest|own]  GoogleTest's main (the default); GoogleTest with a Qt
#                                    application object; Qt Test, whose executable is one
#                                    ctest entry; or a GoogleTest main of the test's own
#     [DEFINITIONS <name=value>...]  compile definitions, such as paths of built files
#     [DEPENDS <target>...]          targets the tests load at run time, built first
#     [TIMEOUT <seconds>])           per test; 300 unless given
#
# Every test links project_options and the test support library and runs with the offscreen
# Qt platform. GoogleTest cases become one ctest entry each, found when ctest starts. A test
# that needs more of an environment gets an entry of its own with add_test (the discovered
# cases' properties cannot hold a list).
function(varnelo_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "MAIN;TIMEOUT" "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "varnelo_add_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_MAIN)
        set(arg_MAIN gtest)
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 300)
    endif()

    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE project_options test_support ${arg_LIBRARIES})
    if(arg_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
    endif()
    if(arg_DEPENDS)
        add_dependencies(${name} ${arg_DEPENDS})
    endif()
    set(environment QT_QPA_PLATFORM=offscreen)

    if(arg_MAIN STREQUAL "qttest")
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        target_link_libraries(${name} PRIVATE qt_test_main)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT} ENVIRONMENT "${environment}")
        return()
    elseif(arg_MAIN STREQUAL "gtest_qt")
        target_link_libraries(${name} PRIVATE gtest_qt_main)
    elseif(arg_MAIN STREQUAL "gtest")
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    elseif(arg_MAIN STREQUAL "own")
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        target_link_libraries(${name} PRIVATE GTest::gtest)
    else()
        message(FATAL_ERROR "varnelo_add_test(${name}): MAIN is gtest, gtest_qt, qttest or own, not ${arg_MAIN}")
    endif()
    target_link_libraries(${name} PRIVATE GTest::gmock)
    gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${arg_TIMEOUT} ENVIRONMENT "${environment}")
endfunction()
