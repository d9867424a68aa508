# bench_render: needs an X display (xvfb-run on machines without one).
add_executable(bench_render ${CMAKE_CURRENT_LIST_DIR}/bench_render.cpp)
target_link_libraries(bench_render PRIVATE engine_render)
target_include_directories(bench_render PRIVATE ${CMAKE_SOURCE_DIR})
