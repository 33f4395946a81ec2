# The longest event the link's work makes the window wait for, on the largest
# input the protocol allows.
find_package(benchmark REQUIRED)
add_executable(bench_responsiveness ${CMAKE_CURRENT_LIST_DIR}/bench_responsiveness.cpp)
target_link_libraries(bench_responsiveness PRIVATE bench_largest_switcher benchmark::benchmark)
