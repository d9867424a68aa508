/*
 * Keeps one scoreboard line per network actor, soldiers in one column and drones in the other,
 * ordered by GetKD. A repeating SyncStats refreshes the manager's player lists, fills or creates
 * each player's line and then sorts. playerToItem, keyed by owner actor number, is the record of
 * who has a line; when a member departs, both the line and its entry go.
 */
#include "Scripts/multiplayer/LeaderboardManager.h"

#include <algorithm>
#include <vector>

#include "Scripts/multiplayer/GameManager.h"
#include "Scripts/multiplayer/ScoreboardItem.h"
#include "Scripts/multiplayer/SoldierMP.h"
#include "Scripts/multiplayer/StatsScript.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomsSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::SceneObject;

LeaderboardManager* FindLeaderboard(engine::Scene& scene) {
    // The search is by name, so renaming that object in the scene makes this return null.
    SceneObject* object = scene.FindByName("Game Manager", true);
    return object ? object->Get<LeaderboardManager>() : nullptr;
}

void LeaderboardManager::Describe(engine::Describer<LeaderboardManager>& d) {
    d.Field("gameManager", &LeaderboardManager::gameManager);
    // CallRepeating in OnFirstFrame uses this name, so the two strings must match.
    d.Method("SyncStats", &LeaderboardManager::SyncStats)
        .Method("SortLeaderboard", &LeaderboardManager::SortLeaderboard);
}

GameManager* LeaderboardManager::Manager() {
    // The cached handle is tried first, then this object, then the whole scene. If the manager
    // disappears, the next call searches again, and the result can be null.
    if (!gameManager) gameManager = engine::HandleTo(Get<GameManager>());
    if (!gameManager) gameManager = engine::HandleTo(FindGameManager(GetScene()));
    return gameManager.Get();
}

void LeaderboardManager::OnEnabled() {
    if (engine::net::RoomClient* client = engine::net::Rooms(GetRuntime()))
        listener_ = client->AddListener([this](const engine::net::RoomEvent& e) { OnRoomEvent(e); });
}

void LeaderboardManager::OnDisabled() {
    if (engine::net::RoomClient* client = engine::net::Rooms(GetRuntime()); client && listener_)
        client->RemoveListener(listener_);
    listener_ = 0;
}

void LeaderboardManager::OnRoomEvent(const engine::net::RoomEvent& event) {
    // Arrivals need no handling, since the next SyncStats finds players without a line.
    if (event.kind == engine::net::RoomEvent::Kind::MemberDeparted)
        RemoveLeaderboardEntry(event.member.actorNumber);
}

void LeaderboardManager::OnFirstFrame() {
    // The check prevents a second timer. The first refresh comes after one full interval.
    if (!IsCallPending("SyncStats")) CallRepeating("SyncStats", kRefreshInterval, kRefreshInterval);
}

void LeaderboardManager::CreateLeaderboardEntry(SceneObject* player) {
    if (!player) return;
    auto* stats = player->Get<StatsScript>();
    auto* view = player->Get<engine::net::NetworkView>();
    // Owner 0 is treated as no owner, and an actor already in the map gets no second line.
    if (!stats || !view || view->ownerActor == 0 || playerToItem.count(view->ownerActor)) return;
    GameManager* m = Manager();
    SceneObject* templ = m ? m->scoreboardItem.Get() : nullptr;
    if (!templ) return;
    // The column is chosen once, at creation; later updates change only the text.
    SceneObject* column = player->Get<SoldierMP>() ? m->soldierColumn.Get() : m->droneColumn.Get();
    SceneObject* line = GetScene().Clone(*templ, templ->Position(), templ->Rotation(), column);
    if (!line) return;
    line->SetActive(true);
    auto* item = line->Get<ScoreboardItem>();
    if (!item) {
        // Left in place, it would have no map entry, and every refresh would add another blank
        // line.
        GetScene().Destroy(line);
        return;
    }
    item->Fill(stats->playerName, stats->kills, stats->deaths);
    playerToItem[view->ownerActor] = engine::HandleTo(item);
    SortLeaderboard();
}

void LeaderboardManager::CheckAndUpdateScoreboardItem(SceneObject* player) {
    if (!player) return;
    auto* view = player->Get<engine::net::NetworkView>();
    if (!view || view->ownerActor == 0) return;
    auto found = playerToItem.find(view->ownerActor);
    if (found == playerToItem.end() || !found->second) {
        // The line was destroyed elsewhere. Its stale entry must go first, or
        // CreateLeaderboardEntry would see the actor as already listed and return.
        if (found != playerToItem.end()) playerToItem.erase(found);
        CreateLeaderboardEntry(player);
        return;
    }
    if (auto* stats = player->Get<StatsScript>())
        found->second->Fill(stats->playerName, stats->kills, stats->deaths);
}

void LeaderboardManager::SyncStats() {
    GameManager* m = Manager();
    if (!m) return;
    m->RefreshPlayerLists();
    // Handles to players that are gone yield null, which the update ignores.
    for (const auto* list : {&m->Soldiers, &m->Drones})
        for (const auto& h : *list)
            CheckAndUpdateScoreboardItem(h.Get());
    SortLeaderboard();
}

void LeaderboardManager::SortLeaderboard() {
    GameManager* m = Manager();
    if (!m) return;
    for (SceneObject* column : {m->soldierColumn.Get(), m->droneColumn.Get()}) {
        if (!column) continue;
        // Gathered before anything moves, because reparenting changes the child list being walked.
        std::vector<ScoreboardItem*> lines;
        for (const auto& child : column->Children())
            if (auto* item = child->Get<ScoreboardItem>(); item && !child->IsDestroying())
                lines.push_back(item);
        // Stable, so equal ratios keep their order and do not swap places at each refresh: 1.0,
        // 2.5, 1.0 becomes 2.5 followed by the two others as they stood.
        std::stable_sort(lines.begin(), lines.end(), [](const ScoreboardItem* a, const ScoreboardItem* b) {
            return a->GetKD() > b->GetKD();
        });
        // Taking each line out and back in, best first, leaves the column in rank order.
        for (ScoreboardItem* item : lines) {
            item->Object().SetParent(nullptr, false);
            item->Object().SetParent(column, false);
        }
    }
}

void LeaderboardManager::RemoveLeaderboardEntry(int actor) {
    auto found = playerToItem.find(actor);
    // A member can depart before ever getting a line.
    if (found == playerToItem.end()) return;
    if (ScoreboardItem* item = found->second.Get()) GetScene().Destroy(&item->Object());
    playerToItem.erase(found);
}

}  // namespace game
