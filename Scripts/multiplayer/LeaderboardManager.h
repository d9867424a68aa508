// The match scoreboard, on the "Game Manager" object: one line per player in the soldiers' or the drone
// pilots' column, with name, kills and deaths from that player's StatsScript copy on this client, each
// column ordered by kill-to-death ratio. Refreshed every 2 s and on every kill; a player who leaves the
// room loses the line at once.
#pragma once

#include <map>

#include "engine/scene/Component.h"

namespace engine::net {
struct RoomEvent;
}

namespace game {

class GameManager;
class ScoreboardItem;

class LeaderboardManager : public engine::Component {
public:
    static constexpr double kRefreshInterval = 2;

    engine::Handle<GameManager> gameManager;
    std::map<int, engine::Handle<ScoreboardItem>> playerToItem;  // by actor number

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;

    void CreateLeaderboardEntry(engine::SceneObject* player);
    void CheckAndUpdateScoreboardItem(engine::SceneObject* player);
    void SyncStats();
    void SortLeaderboard();
    void RemoveLeaderboardEntry(int actor);

    static void Describe(engine::Describer<LeaderboardManager>& d);

private:
    GameManager* Manager();
    void OnRoomEvent(const engine::net::RoomEvent& event);
    int listener_ = 0;
};

// The scoreboard of the match scene (on "Game Manager"), or null.
LeaderboardManager* FindLeaderboard(engine::Scene& scene);

}  // namespace game
