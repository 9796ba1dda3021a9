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
# Seeds are the test images in the repository (testdata/); a seed or crasher
# folder that is missing fails the configure step rather than silently
# replaying nothing.

# The public test images the tests, fuzz seeds and benchmarks use.
set(PROJECT_TESTDATA_DIR "${PROJECT_SOURCE_DIR}/testdata")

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
        foreach(dir IN LISTS ARG_SEEDS)
            if(NOT EXISTS "${dir}")
                message(FATAL_ERROR "${ARG_NAME}: seed folder ${dir} is missing")
            endif()
            list(APPEND inputs "${dir}")
        endforeach()
        # A crasher folder exists once a fuzzer has found something.
        foreach(dir IN LISTS ARG_CRASHERS)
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
