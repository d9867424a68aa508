// The match in "Multiplayer 1" as the local client runs it: the side and loadout choice, the local
// player's networked soldier or drone, the two ticket pools (counted down by the master client, shown by
// everyone), the end of the match with the local results handed to the menu, the kill feed and the drone
// respawn request. Player objects find it on the scene object "Game Manager".
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Image.h"

namespace engine::net {
struct RoomEvent;
}

namespace game {

class StatsScript;

class GameManager : public engine::Component {
public:
    using ObjectHandle = engine::Handle<engine::SceneObject>;

    static constexpr int kKillMoney = 250;  // what one kill earns in a match

    bool isDrone = false, isHuman = false;
    ObjectHandle customization_Drone, customization_Human, teamSelection_menu;
    ObjectHandle mainCamera;
    float respawnTime = 15;  // s, handed to the observation drone
    ObjectHandle bayraktar;  // the observation drone
    ObjectHandle currentDrone;
    ObjectHandle leaderboard;
    std::string droneName = "MP-Drone";
    std::string soldierName;
    int droneInt = 0;
    bool currentlyKamikaze = false, currentlyBomber = false, currentlyLauncher = false,
         currentlySwitchblade = false, currentlyLancet = false;
    int counter = 0;        // firearm index of the soldier loadout
    int droneSelected = 0;  // warhead or munition index of the drone loadout
    ObjectHandle droneSpawn, normalSpawn, bomberSpawn, lancetSpawn, humanSpawn;
    std::vector<ObjectHandle> Drones, Soldiers;
    ObjectHandle droneColumn, soldierColumn, scoreboardItem;
    int soldierCost = 1, droneCost = 1;
    int soldierTickets = 900, droneTickets = 900;
    engine::Handle<engine::ui::Image> soldierImage, droneImage;
    int maxSoldierTickets = 0, maxDroneTickets = 0;
    engine::Vec4 red{0.86f, 0.16f, 0.12f, 1};
    engine::Vec4 blue{0.2f, 0.55f, 1, 1};
    int playerKills = 0, playerDeaths = 0, playerMoney = 0;
    ObjectHandle killFeedElement;  // line template (inactive), carries a KillFeedElementMP
    ObjectHandle killFeed;
    std::vector<ObjectHandle> activeKillFeedElements;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    void RefreshPlayerLists();
    void SelectHuman();
    void SelectDrone();
    void SetDroneType(std::string type);
    // The armament buttons of the drone loadout panel: warhead or munition index.
    void SelectArmament(int index) { droneSelected = index; }
    void SpawnHuman();
    void SpawnDrone();
    void Respawn();
    void OpenCloseLeaderboard();
    void DecrementTickets();
    void SyncTicketsForAllPlayers(int soldier, int drone);
    // The pools as the master client last sent them, through the local player's own object.
    void ApplyTickets(int soldier, int drone);
    void MainMenu();
    void AddKillToFeed(std::string killer, std::string victim, std::string killerTeam);

    // ---- what soldiers and drones share ----
    // The master client's own player object (drones first, then soldiers), or null before it spawns.
    engine::SceneObject* MasterClientPlayer();
    // A death costs tickets from the pool of the master client's own side: asks its object to subtract.
    void ChargeDeathToMaster();
    // On the master client's own object: its side's pool loses one death's cost, and everyone hears it.
    void SubtractDeathCost(bool soldierPool);
    // A kill counted on `stats` (on every client); the owner's client also takes it as its own result.
    void CountKill(StatsScript* stats, bool mine);

    static void Describe(engine::Describer<GameManager>& d);

private:
    // The side by the numbers on each side: more drones make the newcomer a soldier, more soldiers a
    // pilot, equal numbers let the player choose. Kept up to date until the player picks or spawns, since a
    // newcomer's copies of the others' objects may arrive a moment after the scene's first frame.
    void ChooseSideByCounts();
    void OnRoomEvent(const engine::net::RoomEvent& event);
    void StartCountdown(const char* logLine);
    enum class AutoSide { None, Human, Drone, Choice };
    AutoSide autoSide_ = AutoSide::None;  // what the numbers chose last
    bool choosingAutomatically_ = false;
    bool sideSettled_ = false;  // picked by the player, or spawned
    void ShowBars();
    engine::Routine RemoveKillFeedLine(ObjectHandle line);
    int listener_ = 0;
    bool leaving_ = false;
};

// The match manager of the scene (on "Game Manager"), or null.
GameManager* FindGameManager(engine::Scene& scene);

}  // namespace game
