// The networked root of a drone pilot in a match ("MP-Drone"): one child model per drone type, of which
// the owner's set-up shows one on every client. It carries the pilot's name and record, and every remote
// call on the drone arrives here and is handed to the shown model's Drone_MP where the model acts. The
// owning client alone decides hits, death and kill credit; the others mirror what it sends.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/net/NetworkView.h"
#include "engine/scene/Component.h"

namespace game {

class Drone_MP;
class GameManager;
class StatsScript;

class DroneUniversalMP : public engine::Component {
public:
    // Index = drone type: 0 kamikaze, 1 bomber, 2 rocket launcher, 3 Switchblade, 4 Lancet.
    std::vector<engine::Handle<engine::SceneObject>> droneModels;
    std::string Name;
    engine::Handle<engine::net::NetworkView> PV;
    engine::Handle<GameManager> manager;
    engine::Handle<Drone_MP> currentDrone;
    engine::Handle<StatsScript> stats;

    void OnCreated() override;
    void OnFirstFrame() override;

    // True on the client that owns this drone.
    bool IsMine() const;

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
    void SyncKills();
    void KillFeedElement(std::string killer, std::string victim, std::string killerTeam);
    void SyncTickets(int soldier, int drone);
    void SubtractTickets();

    // ---- operations ----
    void InitiateRespawn(int drone, int warhead);
    void InitiateReset();
    void ChooseNext();
    void SendOutKillFeed(const std::string& killer, const std::string& victim, const std::string& killerTeam);
    void AddKill();
    void IntitateTicketSyncing(int soldier, int drone);
    // The master client's own player object (drones first, then soldiers), or null.
    engine::SceneObject* GetMasterClientPlayer();
    void DeathTicketLoss();
    void InitiateTicketSubtraction();
    void Explode();
    void MainMenu();

    static void Describe(engine::Describer<DroneUniversalMP>& d);

private:
    void Send(const std::string& method, engine::net::CallRecipients to,
              const std::vector<engine::CallValue>& args = {}, int actor = 0);
    GameManager* Manager();
};

// The networked player object (drone or soldier) owned by `actor`, or null.
engine::SceneObject* PlayerObjectOf(engine::Scene& scene, int actor);

}  // namespace game
