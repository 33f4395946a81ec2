# Reaching a source by name on a 16383-source switcher.
find_package(benchmark REQUIRED)
add_executable(bench_finding ${CMAKE_CURRENT_LIST_DIR}/bench_finding.cpp)
target_include_directories(bench_finding PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_finding PRIVATE routelet_lib benchmark::benchmark)
