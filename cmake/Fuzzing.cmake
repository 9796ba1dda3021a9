# project_add_fuzzer(NAME name SOURCES src... [LIBS lib...] [SEEDS dir...] [CRASHERS dir])
#
# One libFuzzer target: SOURCES define LLVMFuzzerTestOneInput.
#
# - In the fuzzing tree (PROJECT_FUZZERS=ON, clang-14, build/fuzz; see the
#   Makefile's `fuzz` and `test-fuzz`), it is built with
#   -fsanitize=fuzzer,address,undefined as bin/<name> and listed in
#   fuzzers.list ("name|seed dir|seed dir..."), which scripts/run-fuzzers reads.
#   Everything compiled in that tree carries the sanitizers and the coverage
#   instrumentation, so the libraries a fuzzer links are checked as well.
# - In every other build (native and Windows) it is built as a plain replayer,
#   bin/<name>_replay FILE|DIR..., that feeds each file to the same entry
#   point: saved crashers replay anywhere, also under Wine. CTest runs the
#   replayer over the seeds and the CRASHERS folder (test <name>_replay).
#
# Seed and crasher folders may be missing (the shared test data lives beside
# the repository, at ../shared); the replay test then skips them.

# The shared test data sits beside the repository (../shared). A git worktree
# elsewhere finds it beside the main checkout instead.
if(NOT DEFINED PROJECT_SHARED_DIR)
    set(PROJECT_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared")
    if(NOT EXISTS "${PROJECT_SHARED_DIR}/testdata")
        execute_process(COMMAND git rev-parse --path-format=absolute --git-common-dir
                        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE _git_common
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(_git_common)
            get_filename_component(_main_checkout "${_git_common}/.." ABSOLUTE)
            set(PROJECT_SHARED_DIR "${_main_checkout}/../shared")
        endif()
    endif()
    get_filename_component(PROJECT_SHARED_DIR "${PROJECT_SHARED_DIR}" ABSOLUTE)
endif()
set(PROJECT_SHARED_DIR "${PROJECT_SHARED_DIR}" CACHE PATH "The shared/ folder beside the repository (test data)")

set(PROJECT_FUZZ_LIST "${CMAKE_BINARY_DIR}/fuzzers.list")
file(WRITE "${PROJECT_FUZZ_LIST}" "")

if(PROJECT_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "PROJECT_FUZZERS needs clang (libFuzzer)")
    endif()
    # Instrument everything in this tree; only the fuzzer executables get the
    # libFuzzer main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    add_custom_target(fuzzers)
endif()

function(project_add_fuzzer)
    cmake_parse_arguments(ARG "" "NAME;CRASHERS" "SOURCES;LIBS;SEEDS" ${ARGN})
    if(PROJECT_FUZZERS)
        add_executable(${ARG_NAME} ${ARG_SOURCES})
        target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS})
        target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzzers ${ARG_NAME})
        string(JOIN "|" seeds ${ARG_SEEDS})
        file(APPEND "${PROJECT_FUZZ_LIST}" "${ARG_NAME}|${seeds}\n")
    else()
        add_executable(${ARG_NAME}_replay ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/cmake/fuzz/ReplayMain.cpp")
        target_link_libraries(${ARG_NAME}_replay PRIVATE ${ARG_LIBS})
        set(inputs "")
        foreach(dir IN LISTS ARG_SEEDS ARG_CRASHERS)
            if(EXISTS "${dir}")
                list(APPEND inputs "${dir}")
            endif()
        endforeach()
        if(inputs)
            add_test(NAME ${ARG_NAME}_replay COMMAND ${ARG_NAME}_replay ${inputs})
            if(WIN32)
                set_tests_properties(${ARG_NAME}_replay PROPERTIES LABELS "wine;fuzz-replay" TIMEOUT 300)
            else()
                set_tests_properties(${ARG_NAME}_replay PROPERTIES LABELS "native;fuzz-replay" TIMEOUT 300)
            endif()
        endif()
    endif()
endfunction()
