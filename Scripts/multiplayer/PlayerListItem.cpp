#include "Scripts/multiplayer/PlayerListItem.h"

#include "engine/net/RoomsSystem.h"
#include "engine/scene/Runtime.h"

namespace game {

void PlayerListItem::SetUp(const engine::net::RoomMember& who) {
    player = who;
    if (auto* l = text.Get()) l->SetText(who.nickname);
}

void PlayerListItem::OnEnabled() {
    engine::net::RoomClient* client = engine::net::Rooms(GetRuntime());
    if (!client) return;
    engine::net::RoomEvents events;
    events.playerLeft = [this](const engine::net::RoomMember& who) {
        if (who.actor == player.actor) GetScene().Destroy(&Object());
    };
    events.leftRoom = [this] { GetScene().Destroy(&Object()); };
    listener_ = client->AddListener(std::move(events));
}

void PlayerListItem::OnDisabled() {
    if (engine::net::RoomClient* client = engine::net::Rooms(GetRuntime()); client && listener_)
        client->RemoveListener(listener_);
    listener_ = 0;
}

void PlayerListItem::Describe(engine::Describer<PlayerListItem>& d) {
    d.Field("text", &PlayerListItem::text);
}

}  // namespace game
