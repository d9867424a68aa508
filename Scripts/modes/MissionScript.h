// Stand-in for the mission controller until the mission flow is built: it carries exactly what the drone,
// the roster and the targets call on it, so scenes and tests can wire one now. The recount, the end of
// the mission and the way back to the menu come with the mission flow.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class MissionScript : public engine::Component {
public:
    int droneSelected = 0;  // armament index picked in the loadout

    // Recounts destroyed, damaged and remaining targets and refreshes their labels.
    void ResetEnemyStatus();
    // Ends the mission when no drones are left or every target is destroyed.
    void DroneExplosionCheck();
    // Leaves the mission for the menu.
    void MainMenu();

    // How often each was called (the stand-in's only state, read by tests).
    int resetEnemyStatusCalls = 0;
    int droneExplosionCheckCalls = 0;
    int mainMenuCalls = 0;

    static void Describe(engine::Describer<MissionScript>& d);
};

}  // namespace game
