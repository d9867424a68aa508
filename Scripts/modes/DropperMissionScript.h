// The dropper mission: one bomber drone, a handful of grenades and a group of parked vehicles and dug-in
// infantry. The controller sets up the mission the menu picked, keeps the "Killed", "Damaged" and "Left"
// counters that targets and grenades change directly, and ends the mission (three-second end screen,
// then the menu) when no target or no grenade is left.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine::ui {
class TextLabel;
}

namespace game {

class DataCarrier;
class KillFeed;

class DropperMissionScript : public engine::Component {
public:
    using ObjectList = std::vector<engine::Handle<engine::SceneObject>>;

    engine::Handle<engine::SceneObject> mainCamera;  // overview camera, hidden at the start
    engine::Handle<engine::SceneObject> drone;       // the bomber, activated at the start
    engine::Handle<DataCarrier> dataCarrier;
    engine::Handle<engine::ui::TextLabel> callsign;
    engine::Handle<KillFeed> killfeed;  // the drone display's feed
    int killed = 0, damaged = 0, left = 0;
    engine::Handle<engine::ui::TextLabel> killedText, damagedText, leftText;
    engine::Handle<engine::SceneObject> endScreen;
    engine::Handle<engine::ui::TextLabel> endScreenTimer;
    int nadesLeft = 4;
    // Bomber munition lock flags (true = still locked), copied from the carrier at the start.
    std::vector<bool> warheadUnlocked{false, true, true, true};
    ObjectList mapObject, targetPics, missionVehicles;  // per mission of this scene
    ObjectList vehicles;                                // the chosen mission's targets
    int sceneIndex = 0;

    void OnFirstFrame() override;

    void StartMission();
    void UpdateStatus();
    void CheckIfNoMore();
    void MainMenu();
    engine::Routine EndScreenCountdown(float time);

    static void Describe(engine::Describer<DropperMissionScript>& d);

private:
    DataCarrier* Carrier();
    bool menuRequested_ = false;
};

}  // namespace game
