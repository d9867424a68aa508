/*
 * Carries the local client through a match, from side choice and spawn to the results written for
 * the menu. The ticket pools move in a loop: the master client's timer or a death lowers them, the
 * new values go out through the player objects, and ApplyTickets takes them in, redraws the bars
 * and tests for the end. Side choice, master lookup and ticket syncing share the Drones and
 * Soldiers lists, which hold only what the last RefreshPlayerLists found, so each of these paths
 * refreshes them first. OnFirstFrame stores the ticket maxima that the bars are measured against.
 */
#include "Scripts/multiplayer/GameManager.h"

#include <algorithm>

#include "Scripts/drones/ReconScript.h"
#include "Scripts/multiplayer/DroneUniversalMP.h"
#include "Scripts/multiplayer/KillFeedElementMP.h"
#include "Scripts/multiplayer/LeaderboardManager.h"
#include "Scripts/multiplayer/SoldierMP.h"
#include "Scripts/multiplayer/StatsScript.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomsSystem.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::SceneObject;

namespace {

// An unassigned handle, or one whose object is gone, is skipped, so callers can toggle panels
// without checking them first.
void Show(const GameManager::ObjectHandle& h, bool on) {
    if (SceneObject* o = h.Get()) o->SetActive(on);
}

// The first component of `object` whose reflection table has `method`: soldiers and drones answer the
// same calls through their own classes.
engine::Component* Answering(SceneObject& object, const std::string& method) {
    for (const auto& c : object.Components())
        if (c->Type().FindMethod(method)) return c.get();
    return nullptr;
}

// Compares the exact registered name, so a component registered under another name does not count,
// even if its class derives from the wanted one.
bool HasComponentNamed(const SceneObject& object, const std::string& type) {
    for (const auto& c : object.Components())
        if (c->Type().name == type) return true;
    return false;
}

void CallOn(SceneObject& object, const std::string& method, const std::vector<engine::CallValue>& args) {
    engine::Component* c = Answering(object, method);
    // An object without the method is passed over silently; only a call that was found and then
    // failed is logged.
    if (!c) return;
    std::string error;
    if (!engine::InvokeMethodWithValues(*c, method, args, error))
        engine::log::Warning("\"" + method + "\" on \"" + object.Name() + "\": " + error);
}

}  // namespace

GameManager* FindGameManager(engine::Scene& scene) {
    SceneObject* object = scene.FindByName("Game Manager", true);
    // Null covers two cases: no object of that name, and an object that carries no GameManager.
    return object ? object->Get<GameManager>() : nullptr;
}

SceneObject* GameManager::MasterClientPlayer() {
    engine::net::RoomClient* client = engine::net::Rooms(GetRuntime());
    if (!client || !client->InRoom()) return nullptr;
    // The lists may be older than the last join or departure, and a stale one could miss the
    // master's object.
    RefreshPlayerLists();
    const int master = client->Room().masterActor;
    for (const auto* list : {&Drones, &Soldiers})
        for (const auto& h : *list)
            if (SceneObject* o = h.Get())
                if (auto* view = o->Get<engine::net::NetworkView>(); view && view->ownerActor == master)
                    return o;
    return nullptr;
}

void GameManager::ChargeDeathToMaster() {
    SceneObject* master = MasterClientPlayer();
    if (!master) return;  // the master has not spawned: the death costs nothing
    // The kind of object the master plays decides which pool pays, not the kind that died. Both
    // calls only start the subtraction; SubtractDeathCost does the arithmetic.
    if (auto* soldier = master->Get<SoldierMP>())
        soldier->InitiateTicketSubtraction();
    else if (auto* drone = master->Get<DroneUniversalMP>())
        drone->InitiateTicketSubtraction();
}

// There is no floor at zero here: with 2 tickets left and a cost of 3 the pool becomes -1.
// ApplyTickets therefore has to test for zero or less, not for exactly zero.
void GameManager::SubtractDeathCost(bool soldierPool) {
    if (soldierPool)
        soldierTickets -= soldierCost;
    else
        droneTickets -= droneCost;
    // SyncTicketsForAllPlayers walks the lists as they stand, so they are rebuilt first to reach
    // players who have just joined.
    RefreshPlayerLists();
    SyncTicketsForAllPlayers(soldierTickets, droneTickets);
}

void GameManager::CountKill(StatsScript* stats, bool mine) {
    if (stats) {
        stats->kills += 1;
        // Copied from the stats object instead of being counted separately, so the result saved
        // for the menu cannot drift from the number on the scoreboard.
        if (mine) playerKills = stats->kills;
    }
    if (LeaderboardManager* board = FindLeaderboard(GetScene())) board->SyncStats();
}

void GameManager::Describe(engine::Describer<GameManager>& d) {
    // The player lists, the ticket maxima, the local results and the live kill feed lines are left
    // out of this table; they are filled while the match runs.
    d.Field("isDrone", &GameManager::isDrone)
        .Field("isHuman", &GameManager::isHuman)
        .Field("customization_Drone", &GameManager::customization_Drone)
        .Field("customization_Human", &GameManager::customization_Human)
        .Field("teamSelection_menu", &GameManager::teamSelection_menu)
        .Field("mainCamera", &GameManager::mainCamera)
        .Field("respawnTime", &GameManager::respawnTime)
        .Field("bayraktar", &GameManager::bayraktar)
        .Field("currentDrone", &GameManager::currentDrone)
        .Field("leaderboard", &GameManager::leaderboard)
        .Field("droneName", &GameManager::droneName)
        .Field("soldierName", &GameManager::soldierName)
        .Field("droneInt", &GameManager::droneInt)
        .Field("currentlyKamikaze", &GameManager::currentlyKamikaze)
        .Field("currentlyBomber", &GameManager::currentlyBomber)
        .Field("currentlyLauncher", &GameManager::currentlyLauncher)
        .Field("currentlySwitchblade", &GameManager::currentlySwitchblade)
        .Field("currentlyLancet", &GameManager::currentlyLancet)
        .Field("counter", &GameManager::counter)
        .Field("droneSelected", &GameManager::droneSelected)
        .Field("droneSpawn", &GameManager::droneSpawn)
        .Field("normalSpawn", &GameManager::normalSpawn)
        .Field("bomberSpawn", &GameManager::bomberSpawn)
        .Field("lancetSpawn", &GameManager::lancetSpawn)
        .Field("humanSpawn", &GameManager::humanSpawn)
        .Field("droneColumn", &GameManager::droneColumn)
        .Field("soldierColumn", &GameManager::soldierColumn)
        .Field("scoreboardItem", &GameManager::scoreboardItem)
        .Field("soldierCost", &GameManager::soldierCost)
        .Field("droneCost", &GameManager::droneCost)
        .Field("soldierTickets", &GameManager::soldierTickets)
        .Field("droneTickets", &GameManager::droneTickets)
        .Field("soldierImage", &GameManager::soldierImage)
        .Field("droneImage", &GameManager::droneImage)
        .Field("red", &GameManager::red)
        .Field("blue", &GameManager::blue)
        .Field("killFeedElement", &GameManager::killFeedElement)
        .Field("killFeed", &GameManager::killFeed);
    // StartCountdown schedules "DecrementTickets" by this same name, so the two strings have to be
    // changed together.
    d.Method("RefreshPlayerLists", &GameManager::RefreshPlayerLists)
        .Method("SelectHuman", &GameManager::SelectHuman)
        .Method("SelectDrone", &GameManager::SelectDrone)
        .Method("SetDroneType", &GameManager::SetDroneType)
        .Method("SelectArmament", &GameManager::SelectArmament)
        .Method("SpawnHuman", &GameManager::SpawnHuman)
        .Method("SpawnDrone", &GameManager::SpawnDrone)
        .Method("Respawn", &GameManager::Respawn)
        .Method("OpenCloseLeaderboard", &GameManager::OpenCloseLeaderboard)
        .Method("DecrementTickets", &GameManager::DecrementTickets)
        .Method("SyncTicketsForAllPlayers", &GameManager::SyncTicketsForAllPlayers)
        .Method("MainMenu", &GameManager::MainMenu)
        .Method("AddKillToFeed", &GameManager::AddKillToFeed);
}

// ---- room callbacks ----

void GameManager::OnEnabled() {
    // The callback captures this object's pointer, so the registration must not outlive the
    // component; OnDisabled removes it.
    if (engine::net::RoomClient* client = engine::net::Rooms(GetRuntime()))
        listener_ = client->AddListener([this](const engine::net::RoomEvent& e) { OnRoomEvent(e); });
}

void GameManager::OnDisabled() {
    if (engine::net::RoomClient* client = engine::net::Rooms(GetRuntime()); client && listener_)
        client->RemoveListener(listener_);
    // Zero stands for "no listener", which keeps a second OnDisabled from removing the same
    // registration again.
    listener_ = 0;
}

void GameManager::OnRoomEvent(const engine::net::RoomEvent& event) {
    using Kind = engine::net::RoomEvent::Kind;
    engine::net::RoomClient* client = engine::net::Rooms(GetRuntime());
    if (!client) return;
    // Two ways to become responsible for the countdown: entering a room as its master, or being
    // handed the role when it changes. In the second case the event names the new master, which is
    // compared with the local actor.
    if (event.kind == Kind::RoomEntered && client->IsMaster()) StartCountdown("WE ARE MASTERS");
    if (event.kind == Kind::MasterHandedOver && event.member.actorNumber == client->LocalActor())
        StartCountdown("BECAME MASTER");
}

void GameManager::StartCountdown(const char* logLine) {
    engine::log::Info(logLine);
    // Several events can lead here in one match. A second repeating call would take two tickets
    // per interval instead of one, so a pending one is left alone.
    if (!IsCallPending("DecrementTickets")) CallRepeating("DecrementTickets", 1, 1);
}

// ---- match start ----

void GameManager::ChooseSideByCounts() {
    // Counts afresh on each call. With 3 drones and 2 soldiers the newcomer becomes a soldier; if
    // another soldier then appears, 3 against 3 gives Choice and the selection menu comes back.
    RefreshPlayerLists();
    const AutoSide side = Drones.size() > Soldiers.size()   ? AutoSide::Human
                          : Drones.size() < Soldiers.size() ? AutoSide::Drone
                                                            : AutoSide::Choice;
    // Acts only when the outcome changes, since OnFrame calls this repeatedly and would otherwise
    // reset the panels each time. autoSide_ starts as None, which the counts never yield, so the
    // first call always goes through.
    if (side == autoSide_) return;
    autoSide_ = side;
    // SelectHuman and SelectDrone also serve the player's own pick. The flag tells them not to
    // settle the side, so later counts can still change it.
    choosingAutomatically_ = true;
    if (side == AutoSide::Human) {
        SelectHuman();
    } else if (side == AutoSide::Drone) {
        SelectDrone();
    } else {
        // An earlier count may already have put the player on a side and opened its panel; both
        // are undone before the choice is offered.
        isHuman = isDrone = false;
        Show(customization_Human, false);
        Show(customization_Drone, false);
        Show(teamSelection_menu, true);
    }
    choosingAutomatically_ = false;
}

void GameManager::OnFrame() {
    // Once the player has picked or spawned, the counting stops and with it the scan of the scene
    // on each frame.
    if (!sideSettled_) ChooseSideByCounts();
}

void GameManager::OnFirstFrame() {
    ChooseSideByCounts();
    // Must be read before the countdown below starts: these are the full-bar values, and a later
    // reading would make a partly drained pool look full.
    maxSoldierTickets = soldierTickets;
    maxDroneTickets = droneTickets;
    if (SceneObject* recon = bayraktar.Get())
        if (auto* script = recon->Get<ReconScript>()) script->respawnTime = respawnTime;
    // Gives SpawnDrone a place even if SetDroneType is never called.
    if (!droneSpawn) droneSpawn = normalSpawn;
    // The room was joined in the menu, before this scene: the master starts the countdown here.
    if (engine::net::RoomClient* client = engine::net::Rooms(GetRuntime()); client && client->IsMaster())
        StartCountdown("WE ARE MASTERS");
}

void GameManager::RefreshPlayerLists() {
    // The lists are rebuilt from nothing, so players who left drop out without separate
    // bookkeeping.
    Drones.clear();
    Soldiers.clear();
    for (engine::net::NetworkView* view : GetScene().FindComponents<engine::net::NetworkView>(true)) {
        // Views without an owning actor belong to no player, and objects being destroyed must not
        // be counted for the sides or sent tickets.
        if (view->ownerActor == 0 || view->IsDestroying()) continue;
        SceneObject& object = view->Object();
        // The soldier test comes first and excludes the other, so an object lands in one list at
        // most and is not counted twice.
        if (HasComponentNamed(object, "SoldierMP"))
            Soldiers.push_back(object.Self());
        else if (object.Get<DroneUniversalMP>())
            Drones.push_back(object.Self());
    }
}

void GameManager::SelectHuman() {
    // A pick by the player is final for the automatic choice; one made by ChooseSideByCounts is
    // not.
    if (!choosingAutomatically_) sideSettled_ = true;
    isHuman = true;
    isDrone = false;  // a player who changes sides before spawning is on one side only
    Show(teamSelection_menu, false);
    Show(customization_Drone, false);
    Show(customization_Human, true);
    // Blue marks the local player's side and red the opposing one, so the same bar has different
    // colours on different clients. SelectDrone does the reverse.
    if (auto* bar = soldierImage.Get()) bar->SetColor(blue);
    if (auto* bar = droneImage.Get()) bar->SetColor(red);
}

void GameManager::SelectDrone() {
    if (!choosingAutomatically_) sideSettled_ = true;
    isDrone = true;
    isHuman = false;
    Show(teamSelection_menu, false);
    Show(customization_Human, false);
    Show(customization_Drone, true);
    if (auto* bar = soldierImage.Get()) bar->SetColor(red);
    if (auto* bar = droneImage.Get()) bar->SetColor(blue);
}

void GameManager::SetDroneType(std::string type) {
    // Cleared first so that at most one flag is set afterwards. An unknown type leaves all five
    // false and keeps the previous droneInt and droneSpawn.
    currentlyKamikaze = currentlyBomber = currentlyLauncher = currentlySwitchblade = currentlyLancet = false;
    if (type == "KAMIKAZE") {
        // droneInt is the model index sent with SetupUMPDrone and InitiateRespawn. The spawn point
        // is chosen with it, so SetDroneType has to run before SpawnDrone to affect either.
        droneInt = 0;
        droneSpawn = normalSpawn;
        currentlyKamikaze = true;
    } else if (type == "BOMBER") {
        droneInt = 1;
        droneSpawn = bomberSpawn;
        currentlyBomber = true;
    } else if (type == "LAUNCHER") {
        droneInt = 2;
        droneSpawn = normalSpawn;
        currentlyLauncher = true;
    } else if (type == "SWITCHBLADE") {
        droneInt = 3;
        droneSpawn = lancetSpawn;
        currentlySwitchblade = true;
    } else if (type == "LANCET") {
        droneInt = 4;
        droneSpawn = lancetSpawn;
        currentlyLancet = true;
    }
}

// ---- spawning ----

namespace {

SceneObject* CreateNetworked(engine::Runtime& runtime, const std::string& name, SceneObject* at) {
    // A missing spawn point falls back to the origin instead of failing the spawn.
    const engine::Vec3 position = at ? at->Position() : engine::Vec3(0);
    const engine::Quat rotation = at ? at->Rotation() : engine::Quat(1, 0, 0, 0);
    // Without a network scene the object is spawned locally only, so callers must cope with an
    // object that has no NetworkView.
    if (engine::net::NetworkScene* network = engine::net::Network(runtime))
        return network->Create(name, position, rotation);
    return runtime.GetScene().Spawn(name, position, rotation);
}

}  // namespace

void GameManager::SpawnHuman() {
    // Stops the automatic choice before the new object exists; otherwise the player's own soldier
    // would be counted and could switch the side.
    sideSettled_ = true;
    Show(mainCamera, false);
    Show(customization_Human, false);
    SceneObject* soldier = CreateNetworked(GetRuntime(), soldierName, humanSpawn.Get());
    if (!soldier) {
        engine::log::Error("the match has no soldier \"" + soldierName + "\" to spawn");
        return;
    }
    // Late joiners are included because a client that enters afterwards must set up its copy with
    // the same firearm index.
    if (auto* view = soldier->Get<engine::net::NetworkView>())
        view->Call("SetupMPSoldier", engine::net::CallRecipients::EveryoneAndLateJoiners, {counter});
}

void GameManager::SpawnDrone() {
    sideSettled_ = true;
    Show(mainCamera, false);
    Show(customization_Drone, false);
    SceneObject* drone = CreateNetworked(GetRuntime(), droneName, droneSpawn.Get());
    if (!drone) {
        engine::log::Error("the match has no drone \"" + droneName + "\" to spawn");
        return;
    }
    // Kept for Respawn, which has no other way to find the local player's drone.
    currentDrone = drone->Self();
    if (auto* view = drone->Get<engine::net::NetworkView>())
        view->Call("SetupUMPDrone", engine::net::CallRecipients::EveryoneAndLateJoiners,
                   {droneInt, droneSelected});
}

void GameManager::Respawn() {
    // Sends the selections as they stand now, not those of the first spawn, so a type or armament
    // changed between sorties takes effect. Does nothing before a drone has been spawned.
    if (SceneObject* drone = currentDrone.Get())
        if (auto* root = drone->Get<DroneUniversalMP>()) root->InitiateRespawn(droneInt, droneSelected);
}

void GameManager::OpenCloseLeaderboard() {
    if (SceneObject* board = leaderboard.Get()) board->SetActive(!board->ActiveSelf());
}

// ---- tickets ----

void GameManager::ShowBars() {
    // The cast keeps the division from truncating: 450 of 900 gives 0.5, where integers would give
    // 0. The test on the maximum avoids dividing by zero before OnFirstFrame has set it.
    if (auto* bar = soldierImage.Get())
        bar->SetFillAmount(maxSoldierTickets > 0 ? static_cast<float>(soldierTickets) / maxSoldierTickets
                                                 : 0);
    if (auto* bar = droneImage.Get())
        bar->SetFillAmount(maxDroneTickets > 0 ? static_cast<float>(droneTickets) / maxDroneTickets : 0);
}

void GameManager::DecrementTickets() {
    engine::net::RoomClient* client = engine::net::Rooms(GetRuntime());
    // A client that has lost the master role may still have its timer running; this check makes
    // those calls do nothing, so the pools are not drained twice.
    if (!client || !client->IsMaster()) return;
    // Stops at zero, so a pool that has run out is sent as 0 again and is not pushed further down.
    // The match is not ended here but in ApplyTickets, when the values arrive.
    if (soldierTickets > 0) soldierTickets -= 1;
    if (droneTickets > 0) droneTickets -= 1;
    ShowBars();
    // Players come and go between the scoreboard's refreshes; the pools go to everybody present now.
    RefreshPlayerLists();
    SyncTicketsForAllPlayers(soldierTickets, droneTickets);
}

void GameManager::SyncTicketsForAllPlayers(int soldier, int drone) {
    // Soldiers are called by method name through the reflection table and drones directly. The
    // string must match the registered name letter for letter, odd spelling included, or CallOn
    // finds no method and skips the soldier silently.
    for (const ObjectHandle& h : Soldiers)
        if (SceneObject* o = h.Get()) CallOn(*o, "IntitateTicketSyncing", {soldier, drone});
    for (const ObjectHandle& h : Drones)
        if (SceneObject* o = h.Get())
            if (auto* root = o->Get<DroneUniversalMP>()) root->IntitateTicketSyncing(soldier, drone);
}

void GameManager::ApplyTickets(int soldier, int drone) {
    // Overwrites the local pools instead of adjusting them, so a client that missed an update is
    // right again after the next one.
    soldierTickets = soldier;
    droneTickets = drone;
    ShowBars();
    if (soldierTickets <= 0 || droneTickets <= 0) MainMenu();
}

// ---- the end ----

void GameManager::MainMenu() {
    // Without this latch, updates arriving while the menu loads in the background would save the
    // results and request the scene again.
    if (leaving_) return;  // every later ticket update says the same
    leaving_ = true;
    // The results are written and flushed before the scene load is requested, so the menu can read
    // them. Without a preference system they are only logged and the match still ends.
    if (auto* prefs = engine::Preferences(GetRuntime())) {
        prefs->SetInt("Kills", playerKills);
        prefs->SetInt("Deaths", playerDeaths);
        prefs->SetInt("MP_Money", playerMoney);
        prefs->SetInt("MP_Round_Ended", 1);
        prefs->Flush();
    }
    engine::log::Info("match over: " + std::to_string(playerKills) + " kills, " +
                      std::to_string(playerDeaths) + " deaths, " + std::to_string(playerMoney) + " money");
    GetRuntime().LoadSceneInBackground("Menu");
}

// ---- kill feed ----

void GameManager::AddKillToFeed(std::string killer, std::string victim, std::string killerTeam) {
    // Lines whose objects are gone are dropped first, so the limit below counts only lines that
    // still exist.
    std::erase_if(activeKillFeedElements, [](const ObjectHandle& h) { return !h.Get(); });
    // Makes room for the new line: with four present the front one, which is the oldest, is
    // removed, leaving three plus the new one.
    while (activeKillFeedElements.size() >= 4) {
        if (SceneObject* oldest = activeKillFeedElements.front().Get()) GetScene().Destroy(oldest);
        activeKillFeedElements.erase(activeKillFeedElements.begin());
    }
    SceneObject* templ = killFeedElement.Get();
    if (!templ) {
        engine::log::Warning("the match has no kill feed line; " + killer + " killed " + victim);
        return;
    }
    SceneObject* line = GetScene().Clone(*templ, templ->Position(), templ->Rotation(), killFeed.Get());
    if (!line) return;
    if (auto* element = line->Get<KillFeedElementMP>()) {
        element->player1 = killer;
        element->player2 = victim;
        // Colours are relative to the viewer: a "Drone" kill shows the killer in blue to a pilot
        // and in red to a soldier. If the viewer has no side yet, or the team is neither word, the
        // template's colours stay.
        const bool ours = (killerTeam == "Drone" && isDrone) || (killerTeam == "Human" && isHuman);
        const bool theirs = (killerTeam == "Drone" && isHuman) || (killerTeam == "Human" && isDrone);
        if (ours) {
            element->player1Color = element->blue;
            element->player2Color = element->red;
        } else if (theirs) {
            element->player1Color = element->red;
            element->player2Color = element->blue;
        }
    }
    // The template is inactive, so the clone is switched on only after its names and colours are
    // filled in.
    line->SetActive(true);
    activeKillFeedElements.push_back(line->Self());
    StartRoutine(RemoveKillFeedLine(line->Self()));
}

// The handle is taken by value because the routine outlives the call that started it; a reference
// to the caller's temporary would dangle after the wait.
engine::Routine GameManager::RemoveKillFeedLine(ObjectHandle line) {
    co_await engine::Seconds(7);
    auto at = std::find_if(activeKillFeedElements.begin(), activeKillFeedElements.end(),
                           [&](const ObjectHandle& h) { return h.Get() == line.Get(); });
    // A line pushed out by newer kills during the 7 seconds is no longer in the list and must not
    // be destroyed again. The second test matters because a dead handle reads as null and could
    // match another dead entry.
    if (at != activeKillFeedElements.end() && line.Get()) {
        activeKillFeedElements.erase(at);
        GetScene().Destroy(line.Get());
    }
}

}  // namespace game
