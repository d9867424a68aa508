// Waits for an accounts request on the calling thread, handing the client's results over as the game's
// main loop does, up to a deadline.
#pragma once

#include <chrono>
#include <thread>

#include "engine/services/AccountsClient.h"

namespace game_test {

// True once `pending` has finished without an error; false at the deadline or on a failure.
template <class T>
bool AwaitPending(const engine::services::Pending<T>& pending, engine::services::AccountsClient& client,
                  double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pending.IsDone() && std::chrono::steady_clock::now() < deadline) {
        client.DispatchEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pending.IsDone() && !pending.Failed();
}

}  // namespace game_test
