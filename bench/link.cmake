# Decoder and message handler budgets of the server link.
find_package(benchmark REQUIRED)
add_executable(bench_link ${CMAKE_CURRENT_LIST_DIR}/bench_link.cpp)
target_include_directories(bench_link PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_link PRIVATE routelet_lib benchmark::benchmark)
