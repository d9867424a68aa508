# bench_render: needs an X display (xvfb-run on machines without one).
add_executable(bench_render ${CMAKE_CURRENT_LIST_DIR}/bench_render.cpp)
target_link_libraries(bench_render PRIVATE strikefeed_app)
target_include_directories(bench_render PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(
  bench_render PRIVATE STRIKEFEED_BENCH_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content"
                       STRIKEFEED_BENCH_FLIGHT="${CMAKE_SOURCE_DIR}/tests/acceptance/data/climb-and-turn.json"
                       STRIKEFEED_BENCH_LAUNCH_FLIGHT="${CMAKE_CURRENT_LIST_DIR}/data/launch-flight.json"
                       STRIKEFEED_BENCH_DROPPER_FLIGHT="${CMAKE_CURRENT_LIST_DIR}/data/dropper-flight.json")
