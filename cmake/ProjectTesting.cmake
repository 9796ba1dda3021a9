# project_add_gtest(NAME SOURCES src... [LIBS lib...] [LABELS label...]
#                   [ENVIRONMENT VAR=value] [SERIAL])
#
# SERIAL runs the program's cases alone: for tests that need the keyboard
# focus or the foreground window, which parallel GUI tests would take away.
#
# One GoogleTest program. In the Windows build CTest starts it through Wine
# (the toolchain's emulator); in the native build it runs directly. Every
# test case shows up in CTest under its own name.
include(GoogleTest)

# project_test_source_root(TARGET): PROJECT_SOURCE_ROOT, the source tree as
# the target sees it when it runs (tests/support/RepositoryFiles.h); under
# Wine drive Z: is the Linux root.
function(project_test_source_root target)
    set(root "${PROJECT_SOURCE_DIR}")
    if(WIN32 AND NOT CMAKE_HOST_WIN32)
        set(root "Z:${root}")
    endif()
    target_compile_definitions(${target} PRIVATE PROJECT_SOURCE_ROOT="${root}")
endfunction()

function(project_add_gtest name)
    cmake_parse_arguments(ARG "SERIAL" "LOCK" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
    project_test_source_root(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    set(labels ${ARG_LABELS})
    if(WIN32)
        list(APPEND labels wine)
    else()
        list(APPEND labels native)
    endif()
    set(extra)
    if(ARG_ENVIRONMENT)
        # Test discovery flattens the properties into one list, so a second
        # variable would be read as the name of a property and every property
        # after it (RUN_SERIAL among them) would be silently lost.
        list(LENGTH ARG_ENVIRONMENT variables)
        if(variables GREATER 1)
            message(FATAL_ERROR "${name}: one ENVIRONMENT variable at most")
        endif()
        list(APPEND extra ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    if(ARG_SERIAL)
        list(APPEND extra RUN_SERIAL TRUE)
    endif()
    if(ARG_LOCK)
        # A resource of the whole Wine prefix, such as its one clipboard: tests
        # holding the same lock never run side by side, each test case of a
        # program included, or one would read what the other put there.
        list(APPEND extra RESOURCE_LOCK "${ARG_LOCK}")
    endif()
    if(WIN32)
        # For the tests zip's runner (tests/runner/RunTests.cpp): the program
        # and the variable it runs with.
        set_property(GLOBAL APPEND PROPERTY PROJECT_TEST_PROGRAMS "${name}\t${ARG_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
        PROPERTIES LABELS "${labels}" TIMEOUT 300 ${extra})
endfunction()
