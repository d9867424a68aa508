/*
 * Fills one player line and ties its life to room events: the listener added on enabling destroys
 * the line's object, and disabling removes that listener.
 */
#include "Scripts/multiplayer/PlayerListItem.h"

#include "engine/net/RoomsSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

void PlayerListItem::SetUp(const engine::net::RoomMember& who) {
    player = who;
    if (auto* l = text.Get()) l->SetText(who.nickname);
}

void PlayerListItem::OnEnabled() {
    engine::net::RoomClient* client = engine::net::Rooms(GetRuntime());
    if (!client) return;
    listener_ = client->AddListener([this](const engine::net::RoomEvent& event) {
        using Kind = engine::net::RoomEvent::Kind;
        // Compared by actor number, since two players may share a nickname.
        const bool mineLeft =
            event.kind == Kind::MemberDeparted && event.member.actorNumber == player.actorNumber;
        if (mineLeft || event.kind == Kind::RoomExited || event.kind == Kind::Disconnected)
            GetScene().Destroy(&Object());
    });
}

// The callback captures this component, so it must not stay registered after the component is
// gone.
void PlayerListItem::OnDisabled() {
    if (engine::net::RoomClient* client = engine::net::Rooms(GetRuntime()); client && listener_)
        client->RemoveListener(listener_);
    // Zero stands for no listener, so a second call removes nothing.
    listener_ = 0;
}

void PlayerListItem::Describe(engine::Describer<PlayerListItem>& d) {
    d.Field("text", &PlayerListItem::text);
}

}  // namespace game
