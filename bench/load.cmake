add_executable(bench_load ${CMAKE_CURRENT_LIST_DIR}/bench_load.cpp)
target_link_libraries(bench_load PRIVATE strikefeed_app)
target_include_directories(bench_load PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(bench_load PRIVATE STRIKEFEED_BENCH_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
