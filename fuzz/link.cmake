# Fuzz target of the server link's decoder and message handlers.
add_executable(fuzz_link_dispatch ${CMAKE_CURRENT_LIST_DIR}/link_dispatch.cpp)
target_include_directories(fuzz_link_dispatch PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(fuzz_link_dispatch PRIVATE routelet_lib)
target_link_options(fuzz_link_dispatch PRIVATE -fsanitize=fuzzer)
if(ROUTELET_TESTS)
  add_test(NAME fuzz/link_dispatch COMMAND fuzz_link_dispatch -max_total_time=20 -rss_limit_mb=2048)
  set_tests_properties(fuzz/link_dispatch PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0"
    TIMEOUT 120)
endif()
