# Decoder and message handler budgets of the server link.
find_package(benchmark REQUIRED)
add_executable(bench_link ${CMAKE_CURRENT_LIST_DIR}/bench_link.cpp)
target_link_libraries(bench_link PRIVATE bench_largest_switcher benchmark::benchmark)
