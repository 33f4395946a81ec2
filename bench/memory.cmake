# Resident memory of the largest switcher's tables in each link mode, each
# load in a process of its own (bench_rss_probe).
find_package(benchmark REQUIRED)
add_executable(bench_rss_probe ${CMAKE_CURRENT_LIST_DIR}/rss_probe.cpp)
target_link_libraries(bench_rss_probe PRIVATE bench_largest_switcher)

add_executable(bench_memory ${CMAKE_CURRENT_LIST_DIR}/bench_memory.cpp)
target_link_libraries(bench_memory PRIVATE bench_largest_switcher benchmark::benchmark)
target_compile_definitions(bench_memory PRIVATE ROUTELET_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
add_dependencies(bench_memory bench_rss_probe)
