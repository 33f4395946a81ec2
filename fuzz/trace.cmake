# Fuzz target of the trace's reading of messages.
add_executable(fuzz_trace_summary ${CMAKE_CURRENT_LIST_DIR}/trace_summary.cpp)
target_link_libraries(fuzz_trace_summary PRIVATE routelet_lib)
target_link_options(fuzz_trace_summary PRIVATE -fsanitize=fuzzer)
if(ROUTELET_TESTS)
  add_test(NAME fuzz/trace_summary COMMAND fuzz_trace_summary -max_total_time=20 -rss_limit_mb=2048)
  set_tests_properties(fuzz/trace_summary PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0"
    TIMEOUT 120)
endif()
