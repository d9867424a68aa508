// Stand-in until the mission flow is built: it only counts the calls, except that MainMenu already takes
// the player back to the menu so a scene wired with it can be left.
#include "Scripts/modes/MissionScript.h"

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace game {

void MissionScript::ResetEnemyStatus() {
    ++resetEnemyStatusCalls;
}

void MissionScript::DroneExplosionCheck() {
    ++droneExplosionCheckCalls;
}

void MissionScript::MainMenu() {
    ++mainMenuCalls;
    engine::Runtime& runtime = GetRuntime();
    if (!runtime.Content().HasScene("Menu")) {
        engine::log::Warning("MissionScript: there is no \"Menu\" scene to go back to; staying here");
        return;
    }
    runtime.LoadSceneInBackground("Menu");
}

void MissionScript::Describe(engine::Describer<MissionScript>& d) {
    d.Field("droneSelected", &MissionScript::droneSelected);
    d.Method("ResetEnemyStatus", &MissionScript::ResetEnemyStatus)
        .Method("DroneExplosionCheck", &MissionScript::DroneExplosionCheck)
        .Method("MainMenu", &MissionScript::MainMenu);
}

}  // namespace game
