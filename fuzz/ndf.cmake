# libFuzzer target over the network data file readers; a short run is a test.
add_executable(fuzz_ndf_readers ${CMAKE_CURRENT_LIST_DIR}/ndf_readers.cpp)
target_link_libraries(fuzz_ndf_readers PRIVATE routelet_lib)
target_link_options(fuzz_ndf_readers PRIVATE -fsanitize=fuzzer)
if(ROUTELET_TESTS)
  add_test(NAME fuzz/ndf_readers COMMAND fuzz_ndf_readers -runs=20000 -max_len=8192 -seed=1)
  set_tests_properties(fuzz/ndf_readers PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" TIMEOUT 300)
endif()
