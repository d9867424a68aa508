// One line of the lobby's room list: the room's name, map and player count, a lock when it has a
// password; a tap joins it, asks for the password, or says it is full.
#pragma once

#include "engine/net/RoomClient.h"
#include "engine/scene/Component.h"
#include "engine/ui/TextLabel.h"

namespace game {

class RoomListItem : public engine::Component {
public:
    using Label = engine::Handle<engine::ui::TextLabel>;

    Label text, map, players;
    engine::Handle<engine::SceneObject> lockKey;  // hidden unless the room is locked
    // The lobby tells only whether a room has a password; the password itself stays on the server.
    bool locked = false;
    int maxPlayers = 10;
    int currentPlayers = 0;
    engine::net::RoomListing info;

    void SetUp(const engine::net::RoomListing& room);
    void OnClick();

    static void Describe(engine::Describer<RoomListItem>& d);
};

}  // namespace game
