# File-Mode network data files: an idle refresh cycle against the bare file
# system calls it needs, and full reads and re-reads of a 4096 x 4096 and of
# the largest switcher against reading the same bytes.
find_package(benchmark REQUIRED)
add_executable(bench_ndf ${CMAKE_CURRENT_LIST_DIR}/bench_ndf.cpp)
target_link_libraries(bench_ndf PRIVATE bench_largest_switcher benchmark::benchmark)
