# File-Mode network data files: an idle refresh cycle against the bare file
# system calls it needs, and a full read of a 4096 x 4096 switcher against
# reading the same bytes into memory.
find_package(benchmark REQUIRED)
add_executable(bench_ndf
  ${CMAKE_CURRENT_LIST_DIR}/bench_ndf.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/NdfFixtures.cpp)
target_include_directories(bench_ndf PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_ndf PRIVATE routelet_lib benchmark::benchmark)
