# Simulated events per second of the seeded simulation.
if(TARGET routelet_simulation)
  find_package(benchmark REQUIRED)
  add_executable(bench_simulation ${CMAKE_CURRENT_LIST_DIR}/bench_simulation.cpp)
  target_link_libraries(bench_simulation PRIVATE routelet_simulation benchmark::benchmark)
endif()
