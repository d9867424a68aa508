// A rifleman on foot. He walks a loop of checkpoints on the navigation mesh (or stands still); a near miss
// sends him running to the next checkpoint, where he lies down; a hit turns him into a rag doll that
// bleeds, and the mode his flags name is told and credited.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class NavAgent;
namespace render {
class AnimationState;
}
}  // namespace engine

namespace game {

class BloodSplatter;
class MissionScript;
class DropperMissionScript;
class Freeplay;
class KillFeed;

class Soldier : public engine::Component {
public:
    int rewardAmount = 200;  // money for killing him
    engine::Handle<engine::render::AnimationState> animator;
    int startingAnimationIndex = 0;  // pose/idle variant, written to "StartIndex" on creation
    bool isRunning = false;          // startled and running to cover
    bool isNormal = false;           // set on creation
    bool isHiding = false;           // lying down
    bool isDead = false;
    // Written to "X" at each new checkpoint: 0.5 walking, 1 running, 0 lying.
    float movingState = 0.5f;
    float runningSpeed = 4;  // agent speed once startled, metres per second
    engine::Handle<engine::NavAgent> agent;
    std::vector<engine::Handle<engine::SceneObject>> checkpoints;   // the route, visited in a loop
    int currentCheckpointIndex = 0;                                 // next checkpoint to head for
    float closeEnoughDistance = 1;                                  // arrival distance, metres
    std::vector<engine::Handle<engine::SceneObject>> bones;         // rag-doll bones (some with bodies)
    engine::Handle<engine::SceneObject> bloodObject;                // restarted on each blood discharge
    std::vector<engine::Handle<engine::SceneObject>> bloodObjects;  // particle effects, restarted too
    engine::Handle<BloodSplatter> splatter;
    engine::Handle<engine::SceneObject> rifle;  // has a rigid body of its own
    // The dropper mission's controller; he counts himself in its "killed" and "left".
    engine::Handle<DropperMissionScript> dropperMission;
    engine::Handle<MissionScript> missionScript;
    engine::Handle<Freeplay> freeplayScript;
    bool isStationary = false;  // does not walk
    bool bloodEnabled = true;
    bool isDropper = true;  // scenes of the other modes clear it
    // Desktop test keys H (startle) and D (kill). Off unless a scene asks: D is also the drone's yaw key.
    bool isTest = false;
    bool isKamikaze = false;
    bool isFreeplay = false;
    engine::Handle<engine::SceneObject> Arrow;  // target marker above him
    engine::Handle<KillFeed> killFeed;

    void OnCreated() override;
    void OnFrame() override;

    void StartDeath();
    // Blood effects only; a dead body hit again bleeds again.
    void DischargeBlood();
    void GetStartled();
    void GoIntoHiding();
    void Die();
    void MoveToNextCheckpoint();

    static void Describe(engine::Describer<Soldier>& d);
};

}  // namespace game

namespace game::infantry {

// The game modes' controllers are reached partly by the names of their reflected fields, so a soldier
// works with whichever controller a scene carries (the full ones and their stand-ins differ in fields).

// The object a reference field of `c` points at, or null.
engine::SceneObject* ReferencedObject(const engine::Component* c, const char* field);
// Rag-doll release shared by both kinds: marker hidden, animation off, bones and rifle free.
void ReleaseBody(engine::render::AnimationState* animator, engine::SceneObject* arrow,
                 const std::vector<engine::Handle<engine::SceneObject>>& bones, engine::SceneObject* rifle);
// Restarts the blood effects and throws droplets (the caller checks the blood flag).
void PlayBlood(engine::SceneObject* bloodObject,
               const std::vector<engine::Handle<engine::SceneObject>>& bloodObjects, BloodSplatter* splatter);
// Posts the Red "SOLDIER ELIMINATED" line when there is a feed.
void PostElimination(KillFeed* feed);
// True when `key` went down this frame (false without an input system).
bool KeyPressed(engine::Component& c, const char* key);

}  // namespace game::infantry
