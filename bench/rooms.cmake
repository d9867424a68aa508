if(TARGET strikefeed-rooms AND TARGET engine_net)
  add_executable(bench_rooms ${CMAKE_CURRENT_LIST_DIR}/bench_rooms.cpp)
  target_link_libraries(bench_rooms PRIVATE engine_net servers_shared nlohmann_json::nlohmann_json)
  target_include_directories(bench_rooms PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(bench_rooms PRIVATE STRIKEFEED_ROOMS_SERVER="$<TARGET_FILE:strikefeed-rooms>"
    STRIKEFEED_COLYSEUS_DIR="${CMAKE_SOURCE_DIR}/bench/colyseus")
  add_dependencies(bench_rooms strikefeed-rooms)
endif()
