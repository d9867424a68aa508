// `--join REGION/ROOM`: a game client that goes straight into a match, for tests, load tests and
// benchmarks that fill a room with real game clients. It connects to the region, joins the room (or
// makes it, and then loads the match for it as its master), follows the room into "Multiplayer 1" and,
// once the match manager has started there, spawns the player on the side `--as` names.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/scene/Runtime.h"

namespace engine::net {
struct RoomEvent;
}

namespace app {

class MatchJoin : public engine::System {
public:
    // `side` is "drone" or "soldier".
    MatchJoin(engine::Runtime& runtime, std::string region, std::string room, std::string side);
    ~MatchJoin() override;

    void AfterFrameHooks() override;
    void OnSceneLoaded(engine::Scene& scene) override;

    // Set when the client cannot go on; the game quits and main reports it.
    const std::string& Failure() const { return failure_; }

private:
    void OnEvent(const engine::net::RoomEvent& event);
    void Fail(const std::string& why);

    engine::Runtime& runtime_;
    std::string region_, room_, side_;
    int listener_ = 0;
    bool started_ = false;
    int framesInMatch_ = -1;  // frames since the match scene loaded; -1 outside it
    bool spawned_ = false;
    std::string failure_;
    // The room traffic when the player spawned: what the match cost is reported as the client ends.
    uint64_t spawnBytesReceived_ = 0, spawnBytesSent_ = 0;
    std::chrono::steady_clock::time_point spawnTime_;
};

}  // namespace app
