// A soldier who never walks: a rifleman or sniper in position, or a hitchhiker riding on a vehicle as its
// child. Startled he lies down where he is; killed he falls as a rag doll, bleeds and is credited.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace engine::render {
class AnimationState;
}

namespace game {

class BloodSplatter;
class MissionScript;
class DropperMissionScript;
class DroneController;

class StationarySoldier : public engine::Component {
public:
    int rewardAmount = 200;
    engine::Handle<engine::render::AnimationState> animator;
    int startingAnimationIndex = 0;
    bool isNormal = false;
    bool isHiding = false;
    bool isDead = false;
    std::vector<engine::Handle<engine::SceneObject>> bones;
    engine::Handle<engine::SceneObject> bloodObject;
    std::vector<engine::Handle<engine::SceneObject>> bloodObjects;
    engine::Handle<BloodSplatter> splatter;
    engine::Handle<engine::SceneObject> rifle;
    engine::Handle<MissionScript> missionScript;
    // The dropper mission's controller (see Soldier::dropperMission).
    engine::Handle<DropperMissionScript> dropperMission;
    engine::Handle<DroneController> droneController;
    bool isStationary = false;
    bool bloodEnabled = true;
    engine::Handle<engine::SceneObject> Arrow;
    bool isSniper = false;  // counts as a sniper, not as infantry
    bool isDropper = false;
    // Desktop test keys H (startle) and D (kill). Off unless a scene asks: D is also the drone's yaw key.
    bool isTest = false;
    bool isKamikaze = false;
    bool isHitchhiker = false;  // rides on a vehicle as a child of it

    void OnCreated() override;
    void OnFrame() override;

    void StartDeath();
    void DischargeBlood();
    // Lies down where he is.
    void GetStartled();
    void GoIntoHiding();
    void Die();
    // Bones kinematic (they follow the figure), rifle shape on.
    void EnableColliders();
    // Bones non-kinematic, rifle shape off.
    void DisableColliders();

    static void Describe(engine::Describer<StationarySoldier>& d);
};

}  // namespace game
