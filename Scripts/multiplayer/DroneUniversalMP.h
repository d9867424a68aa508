// The networked root of a drone pilot in a match ("MP-Drone"): one child model per drone type, of which
// the owner's set-up shows one on every client. It carries the pilot's name and record, and every remote
// call on the drone arrives here and is handed to the shown model's Drone_MP where the model acts. The
// owning client alone decides hits, death and kill credit; the others mirror what it sends.
#pragma once

#include <string>
#include <vector>

#include "Scripts/multiplayer/MatchPlayer.h"
#include "engine/core/Math.h"

namespace game {

class Drone_MP;

class DroneUniversalMP : public MatchPlayer {
public:
    DroneUniversalMP() : MatchPlayer(false) {}

    // Index = drone type: 0 kamikaze, 1 bomber, 2 rocket launcher, 3 Switchblade, 4 Lancet.
    std::vector<engine::Handle<engine::SceneObject>> droneModels;
    engine::Handle<Drone_MP> currentDrone;

    void OnCreated() override;
    void OnFirstFrame() override;

    // ---- remote calls ----
    void SetupUMPDrone(int drone, int warhead);
    void SyncName(std::string name);
    void HandleDamage(float damage, int attacker, std::string attackerName);
    void SyncHealth(float health);
    void GetDamagedGlobal();
    void ExplodeGlobal();
    void ResetDrone();
    void ExplodeOnPositionGlobal(engine::Vec3 position, int index);
    void SyncDropSlot(int slot);
    void DropNadeAll();
    void LaunchRocketAll();
    void AddKillToPlayer(int killerActor);

    // ---- operations ----
    void InitiateRespawn(int drone, int warhead);
    void InitiateReset();
    void ChooseNext();
    void Explode();

    static void Describe(engine::Describer<DroneUniversalMP>& d);
};

// The networked player object (drone or soldier) owned by `actor`, or null.
engine::SceneObject* PlayerObjectOf(engine::Scene& scene, int actor);

}  // namespace game
