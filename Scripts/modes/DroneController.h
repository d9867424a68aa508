// The per-scene hub drones and targets talk to: owns the drone display's kill feed, holds the observation
// drone, switches between pre-placed drones, credits rewards to the DataCarrier and routes the way back
// to the menu.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class KillFeed;
class MissionScript;
class Freeplay;
class DataCarrier;

class DroneController : public engine::Component {
public:
    std::vector<engine::Handle<engine::SceneObject>> drones;  // pre-placed drones, used in order
    engine::Handle<engine::SceneObject> bayraktar;            // the observation drone
    int i = 0;
    engine::Handle<class KillFeed> killFeed;
    int MoneyEarned = 0;
    bool isFreeplay = false, isMission = false;
    engine::Handle<MissionScript> missionScript;
    engine::Handle<Freeplay> freeplayScript;
    engine::Handle<DataCarrier> dataCarrier;

    void OnFirstFrame() override;

    void LaunchNewDrone();
    // Back to the menu: through the mission controller when there is one; otherwise the menu loads at once
    // (free play first marks its results as free play's).
    void MainMenu();
    // Credits one vehicle's reward (a fifth of it in free play), by the vehicle's type name (its `Name`);
    // names that are no vehicle type credit nothing.
    void AssignCorrectVehicleMoney(const std::string& vehicleName, int earnedMoney);
    // Credits an infantry kill in free play and always posts "SOLDIER ELIMINATED".
    void InfantryKilled(const std::string& type, int rewardAmount);
    // Marks results and starts the feed showing; the arguments are not used.
    void KillFeed(const std::string& part, int damage, int droneIndex, int multiplier,
                  engine::SceneObject* vehicle);

    static void Describe(engine::Describer<DroneController>& d);
};

}  // namespace game
