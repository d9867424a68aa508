/*
 * Shows one room of the lobby list and decides what a click on it does: ask for the password,
 * report a full room, or join. SetUp must run first, since OnClick works from the values it
 * stored.
 */
#include "Scripts/multiplayer/RoomListItem.h"

#include "Scripts/multiplayer/Launcher.h"
#include "engine/core/Format.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

// Stores a snapshot: the player count and lock stay as listed until SetUp is called again.
void RoomListItem::SetUp(const engine::net::RoomListing& room) {
    info = room;
    if (auto* l = text.Get()) l->SetText(room.name);
    if (auto* l = players.Get())
        l->SetText(engine::FormatInt(room.playerCount) + "/" + engine::FormatInt(room.maxPlayers));
    // The room's own limit: a fixed 10 would turn a 16-player room away at 9.
    maxPlayers = room.maxPlayers;
    currentPlayers = room.playerCount;
    if (auto* l = map.Get()) l->SetText(room.Property("MapName"));
    locked = room.isLocked;
    if (auto* lock = lockKey.Get()) lock->SetActive(locked);
}

void RoomListItem::OnClick() {
    Launcher* launcher = Launcher::Instance();
    if (!launcher) return;
    if (locked) {
        if (auto* screen = launcher->PasswordScreen.Get()) screen->SetActive(true);
        // Clears what was typed for an earlier room.
        if (auto* field = launcher->passwordField.Get()) field->SetText("");
        // No join happens here; the room is left with the launcher while the password is asked
        // for.
        launcher->roomInfoTemp = info;
        return;
    }
    // With a limit of 16, a count of 15 still joins and 16 shows the full screen.
    if (currentPlayers >= maxPlayers) {
        if (auto* screen = launcher->ServerFullScreen.Get()) screen->SetActive(true);
        return;
    }
    launcher->roomInfoTemp = info;
    launcher->JoinRoom(info);
}

void RoomListItem::Describe(engine::Describer<RoomListItem>& d) {
    d.Field("text", &RoomListItem::text)
        .Field("map", &RoomListItem::map)
        .Field("players", &RoomListItem::players)
        .Field("lockKey", &RoomListItem::lockKey)
        .Field("locked", &RoomListItem::locked)
        .Field("maxPlayers", &RoomListItem::maxPlayers)
        .Field("currentPlayers", &RoomListItem::currentPlayers)
        .Method("OnClick", &RoomListItem::OnClick);
}

}  // namespace game
