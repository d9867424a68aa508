// Stand-in for the free-play controller until free play is built: what the drone and the targets call.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class Freeplay : public engine::Component {
public:
    int droneSelected = 0;  // armament index picked in the loadout

    // Recounts the targets after a hit.
    void ResetEnemyStatus();
    // Switches on a new random target when a vehicle dies.
    void EnableRandomObject();

    static void Describe(engine::Describer<Freeplay>& d);
};

}  // namespace game
