// The free-play controller: an endless game on one map. The scene's pool of targets starts switched off;
// five random ones come on at the start and another whenever a vehicle dies, until a kill finds the pool
// empty and free play ends. Any number of drones may be launched. After every strike the controller
// recounts the scene's targets into the DataCarrier; free play pays a fifth of the rewards, for kills only.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class DataCarrier;
class DroneController;

class Freeplay : public engine::Component {
public:
    using ObjectList = std::vector<engine::Handle<engine::SceneObject>>;

    ObjectList allVehicles;                           // the pool of targets still switched off
    ObjectList enabledObjects;                        // targets switched on, in the order they came on
    engine::Handle<DataCarrier> dataCarrier;          // found in the scene on the first frame
    engine::Handle<DroneController> droneController;  // the roster; found in the scene when not set
    engine::Handle<engine::SceneObject> mainCamera;   // overview camera, hidden while a drone flies
    engine::Handle<engine::SceneObject> bayraktar;    // the observation drone, hidden on launch

    // Templates (by name) of the drone launched next and of the four launchable kinds. An empty or
    // unknown name launches nothing.
    std::string drone;
    std::string kamikazeDrone, launcherDrone, switchblade, lancet;
    bool currentlyKamikaze = false, currentlyLauncher = false, currentlySwitchblade = false,
         currentlyLancet = false;
    int droneSelected = 0;  // armament index picked in the loadout; the spawned drone reads it

    // Launch point in use; that of the kamikaze and launcher drones; that of the loitering munitions.
    engine::Handle<engine::SceneObject> droneSpawn, normalSpawn, lancetSpawn;
    std::string callsign;  // copied from the carrier, written on each launched drone's display
    int remaining = 0, killed = 0, damaged = 0;  // shown on the observation drone's display
    ObjectList vehicles;  // every target of the scene, switched on or not, for the recount

    void OnFirstFrame() override;

    // Recounts dead, damaged and remaining targets, the carrier's kills and money by type (a fifth of
    // each kill's reward) and refreshes the observation drone's labels. Called after every strike.
    void ResetEnemyStatus();
    // A vehicle died: switches on another random target, or ends free play when the pool is empty.
    void EnableRandomObject();
    // "KAMIKAZE", "LAUNCHER", "SWITCHBLADE" or "LANCET": the template and launch point of the next drone.
    void SetDroneType(const std::string& type);
    // Launches the chosen drone at the launch point (bound to the launch button). There is no limit.
    void LaunchDrone();
    // Ends free play at once and goes back to the menu.
    void AllObjectsEnabled();
    // Credits every target's reward through the roster in one pass (damage too); nothing calls it today.
    void AssignMoneyOnMainMenu();

    static void Describe(engine::Describer<Freeplay>& d);

private:
    void EnableInitialRandomObject();
    void Enable(size_t poolIndex);
};

}  // namespace game
