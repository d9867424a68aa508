// One line of a room's player list: the player's nickname. The line goes when its player leaves the room,
// and every line goes when this client leaves.
#pragma once

#include "engine/net/RoomClient.h"
#include "engine/scene/Component.h"
#include "engine/ui/TextLabel.h"

namespace game {

class PlayerListItem : public engine::Component {
public:
    engine::Handle<engine::ui::TextLabel> text;
    engine::net::RoomMember player;

    void SetUp(const engine::net::RoomMember& who);

    void OnEnabled() override;
    void OnDisabled() override;

    static void Describe(engine::Describer<PlayerListItem>& d);

private:
    int listener_ = 0;
};

}  // namespace game
