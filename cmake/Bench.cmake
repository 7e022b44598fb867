# Benchmarks are a target of their own so the test runner stays quick to build.
find_package(benchmark REQUIRED)

file(GLOB_RECURSE VARDELLO_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
if(VARDELLO_BENCH_SOURCES)
    add_executable(vardello_bench ${VARDELLO_BENCH_SOURCES})
    vardello_link_shared_code(vardello_bench)
    target_link_libraries(vardello_bench PRIVATE benchmark::benchmark)
endif()
