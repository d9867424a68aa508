pkg_check_modules(BENCH_BULLET REQUIRED IMPORTED_TARGET bullet)
add_executable(bench_physics ${CMAKE_CURRENT_LIST_DIR}/bench_physics.cpp)
target_link_libraries(bench_physics PRIVATE engine_physics PkgConfig::BENCH_BULLET benchmark::benchmark)
target_include_directories(bench_physics PRIVATE ${CMAKE_SOURCE_DIR})
