add_executable(bench_scene ${CMAKE_CURRENT_LIST_DIR}/bench_scene.cpp)
target_link_libraries(bench_scene PRIVATE strikefeed_app benchmark::benchmark)
target_include_directories(bench_scene PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(bench_scene PRIVATE STRIKEFEED_BENCH_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
