# Fuzz targets (tests/fuzz/): one source per kind of input from outside, built two ways.
# - With the tests: a replay runner per target (fuzz_replay_<name>), the source linked with a plain
#   main, run by CTest over the target's checked-in corpus (tests/fuzz/corpus/<name>/). In the
#   sanitizer build this is where a regression input shows its fault.
# - With VARDELLO_FUZZ (clang, configured by scripts/fuzz.sh with the coverage and sanitizer flags
#   on every target): a libFuzzer executable per target (fuzz_<name>).
option(VARDELLO_FUZZ "Build the libFuzzer executables of tests/fuzz (clang; see scripts/fuzz.sh)" OFF)

if(NOT VARDELLO_TESTS AND NOT VARDELLO_FUZZ)
    return()
endif()

# The sample targets share one source; the extension of the file the input is written to tells
# the format manager which reader to use.
set(VARDELLO_FUZZ_SAMPLE_TARGETS wav aiff flac mp3 ogg m4a)
set(VARDELLO_FUZZ_TARGETS)
foreach(ext IN LISTS VARDELLO_FUZZ_SAMPLE_TARGETS)
    list(APPEND VARDELLO_FUZZ_TARGETS sample_${ext})
    set(VARDELLO_FUZZ_SOURCE_sample_${ext} SampleTarget.cpp)
endforeach()
list(APPEND VARDELLO_FUZZ_TARGETS state settings engine_line network_answer manifest)
set(VARDELLO_FUZZ_SOURCE_state StateTarget.cpp)
set(VARDELLO_FUZZ_SOURCE_settings SettingsTarget.cpp)
set(VARDELLO_FUZZ_SOURCE_engine_line EngineLineTarget.cpp)
set(VARDELLO_FUZZ_SOURCE_network_answer NetworkAnswerTarget.cpp)
set(VARDELLO_FUZZ_SOURCE_manifest ManifestTarget.cpp)

set(VARDELLO_FUZZ_DIR "${CMAKE_SOURCE_DIR}/tests/fuzz")

function(vardello_fuzz_executable exe name)
    vardello_link_shared_code(${exe})
    target_compile_definitions(${exe} PRIVATE VARDELLO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    if(name MATCHES "^sample_(.*)$")
        target_compile_definitions(${exe} PRIVATE VARDELLO_FUZZ_SAMPLE_EXTENSION=".${CMAKE_MATCH_1}")
    endif()
    # The sanitizers' defaults (suppressions of framework faults, no leak search) go with every
    # executable that carries the sanitizers.
    if(VARDELLO_SANITIZE OR VARDELLO_FUZZ)
        target_sources(${exe} PRIVATE "${CMAKE_SOURCE_DIR}/tests/sanitizers/SanitizerDefaults.cpp")
    endif()
endfunction()

if(VARDELLO_TESTS)
    set(replays)
    foreach(name IN LISTS VARDELLO_FUZZ_TARGETS)
        add_executable(fuzz_replay_${name}
            "${VARDELLO_FUZZ_DIR}/${VARDELLO_FUZZ_SOURCE_${name}}" "${VARDELLO_FUZZ_DIR}/ReplayMain.cpp")
        vardello_fuzz_executable(fuzz_replay_${name} ${name})
        add_test(NAME fuzz_replay_${name}
            COMMAND fuzz_replay_${name} "${VARDELLO_FUZZ_DIR}/corpus/${name}")
        set_tests_properties(fuzz_replay_${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
        list(APPEND replays fuzz_replay_${name})
    endforeach()
    add_custom_target(vardello_fuzz_replays DEPENDS ${replays})
endif()

if(VARDELLO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VARDELLO_FUZZ needs clang (libFuzzer): configure with CC=clang CXX=clang++")
    endif()
    foreach(name IN LISTS VARDELLO_FUZZ_TARGETS)
        add_executable(fuzz_${name} "${VARDELLO_FUZZ_DIR}/${VARDELLO_FUZZ_SOURCE_${name}}")
        vardello_fuzz_executable(fuzz_${name} ${name})
        # Only these get libFuzzer's main; the code they link carries its coverage hooks from
        # -fsanitize=fuzzer-no-link.
        target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    endforeach()
endif()
