add_executable(bench_vehicles ${CMAKE_CURRENT_LIST_DIR}/bench_vehicles.cpp)
target_link_libraries(bench_vehicles PRIVATE strikefeed_app benchmark::benchmark)
target_include_directories(bench_vehicles PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(bench_vehicles PRIVATE STRIKEFEED_BENCH_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
