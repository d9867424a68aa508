// The controller of a single-player drone mission scene. The scene holds several missions; the menu picks
// one through the DataCarrier's missionIndex. The controller switches on that mission's map and target
// pictures, takes its targets, grants its drones, launches the drone chosen in the loadout, recounts the
// targets after every strike and, once every target is dead or no drone is left, has the vehicles claim
// their rewards, records "SUCCESS" or "FAILURE" for the menu and counts down to the menu.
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

class MissionScript : public engine::Component {
public:
    using ObjectList = std::vector<engine::Handle<engine::SceneObject>>;

    engine::Handle<engine::SceneObject> mainCamera;  // overview camera, hidden while a drone flies
    engine::Handle<engine::SceneObject> bayraktar;   // the observation drone, hidden on launch
    engine::Handle<DataCarrier> dataCarrier;         // found in the scene on the first frame

    // Templates (by name) of the drone launched next and of the four launchable kinds. An empty or
    // unknown name launches nothing.
    std::string drone;
    std::string kamikazeDrone, launcherDrone, switchblade, lancet;
    int droneSelected = 0;  // armament index picked in the loadout; the spawned drone reads it

    int dronesLeft = 0;
    engine::Handle<engine::ui::TextLabel> dronesLeftText;  // "Drones left: N"
    // Launch point in use; that of the kamikaze and launcher drones; that of the loitering munitions.
    engine::Handle<engine::SceneObject> spawn, normalSpawn, lancetSpawn;
    std::string callsign;  // copied from the carrier, written on each launched drone's display

    int vehiclesToDestroy = 0;                   // targets of the mission (vehicles and soldiers)
    int vehiclesDestroyed = 0;                   // targets dead
    int remaining = 0, killed = 0, damaged = 0;  // shown on the observation drone's display

    engine::Handle<engine::SceneObject> endScreen;
    engine::Handle<engine::ui::TextLabel> endScreenTimer;
    ObjectList vehicles;  // the mission's targets, in the order of their group's children
    bool menuStarted = false;

    // Per mission of the scene, indexed by the carrier's missionIndex.
    ObjectList mapObject, missionVehicles, targetPics;
    std::vector<int> maxMissionDrones;

    engine::Handle<KillFeed> killFeed;  // the drone display's feed (soldiers post to it)
    int sceneIndex = 0;                 // which mission scene this is, reported to the menu
    engine::Handle<engine::ui::TextLabel> missionNumberText;  // "MISSION N", 1-based

    bool currentlyKamikaze = false, currentlyLauncher = false, currentlySwitchblade = false,
         currentlyLancet = false;

    // Answers the desktop test key A (every target dies). Off by default: A also yaws the drone on desktop.
    bool isTest = false;

    void OnFirstFrame() override;
    void OnFrame() override;

    // Recounts destroyed, damaged and remaining targets, the carrier's kill counts by type, and refreshes
    // the observation drone's labels. Called after every strike and by dying soldiers.
    void ResetEnemyStatus();
    // After every explosion: ends the mission 0.2 s later when no drones are left or every target is dead.
    void DroneExplosionCheck();
    // "KAMIKAZE", "LAUNCHER", "SWITCHBLADE" or "LANCET": the template and launch point of the next drone.
    void SetDroneType(const std::string& type);
    // Launches the chosen drone at the launch point (bound to the launch button).
    void LaunchDrone();
    // The end sequence: rewards, result, end screen, countdown to the menu. Runs once.
    void MainMenu();
    // Desktop test operation (key A): every target dies.
    void KillAllVehicles();
    // Shows the seconds left on the end screen every frame, then loads the menu.
    engine::Routine EndScreenCountdown(float time);

    static void Describe(engine::Describer<MissionScript>& d);

private:
    void StartMission();
};

}  // namespace game
