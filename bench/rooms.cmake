if(TARGET strikefeed-rooms AND TARGET engine_net)
  add_executable(bench_rooms ${CMAKE_CURRENT_LIST_DIR}/bench_rooms.cpp)
  target_link_libraries(bench_rooms PRIVATE engine_net engine_services servers_shared nlohmann_json::nlohmann_json)
  target_include_directories(bench_rooms PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(bench_rooms PRIVATE STRIKEFEED_ROOMS_SERVER="$<TARGET_FILE:strikefeed-rooms>"
    STRIKEFEED_COLYSEUS_DIR="${CMAKE_SOURCE_DIR}/bench/colyseus"
    STRIKEFEED_ACCOUNTS_SERVER="$<TARGET_FILE:strikefeed-accounts>" STRIKEFEED_GAME="$<TARGET_FILE:strikefeed>"
    STRIKEFEED_BENCH_FLIGHT="${CMAKE_SOURCE_DIR}/tests/acceptance/data/climb-and-turn.json")
  add_dependencies(bench_rooms strikefeed-rooms strikefeed-accounts strikefeed)
endif()
