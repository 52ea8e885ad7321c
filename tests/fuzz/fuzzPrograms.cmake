# Fuzz programs, built alone by the fuzz preset (clang, libFuzzer: the target fuzzPrograms). Each
# links the library's objects, the framework and the emulator, all instrumented (see the top
# level). The programs are listed in fuzzTargets.txt; each NAME is NAME.cpp, and fuzzCorpus writes
# the seeds of all of them.
set(QV_FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
file(STRINGS ${QV_FUZZ_DIR}/fuzzTargets.txt QV_FUZZ_TARGETS REGEX "^[A-Za-z]")

add_library(fuzzSupport STATIC ${QV_FUZZ_DIR}/fuzzSupport.cpp ${QV_FUZZ_DIR}/fuzzCompanion.cpp
            ${QV_FUZZ_DIR}/fuzzPeer.cpp ${QV_FUZZ_DIR}/kernelBench.cpp)
target_include_directories(fuzzSupport PUBLIC ${CMAKE_SOURCE_DIR} ${QV_GEN_DIR})
target_link_libraries(fuzzSupport PUBLIC travex tarnemu Threads::Threads)

foreach(target ${QV_FUZZ_TARGETS})
  add_executable(${target} ${QV_FUZZ_DIR}/${target}.cpp $<TARGET_OBJECTS:qvtnru_objects>)
  target_link_libraries(${target} PRIVATE fuzzSupport)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endforeach()

# Writes the seeds of every target (tests/fuzz/corpus/TARGET) from what the code itself writes.
file(GLOB QV_FUZZ_SEED_SOURCES CONFIGURE_DEPENDS ${QV_FUZZ_DIR}/*Seeds.cpp)
add_executable(fuzzCorpus ${QV_FUZZ_DIR}/fuzzCorpus.cpp ${QV_FUZZ_SEED_SOURCES} $<TARGET_OBJECTS:qvtnru_objects>)
target_link_libraries(fuzzCorpus PRIVATE fuzzSupport)

add_custom_target(fuzzPrograms)
add_dependencies(fuzzPrograms ${QV_FUZZ_TARGETS} fuzzCorpus)
