#include "Scripts/modes/DroneController.h"

#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/shared/VehicleTypes.h"
#include "engine/core/Log.h"
#include "engine/input/FlightRecorder.h"
#include "engine/scene/Runtime.h"

namespace game {

namespace {

// The carrier that holds the results. After a scene load the scene may still hold its own copy of the
// carrier, already on its way out; crediting that one would lose the money, so the live one wins.
DataCarrier* FindCarrier(const engine::Scene& scene) {
    if (DataCarrier* live = DataCarrier::GetInstance(); live && &live->GetScene() == &scene) return live;
    for (DataCarrier* c : scene.FindComponents<DataCarrier>(true))
        if (!c->IsDestroying()) return c;
    return nullptr;
}

}  // namespace

void DroneController::OnFirstFrame() {
    dataCarrier = engine::HandleTo(FindCarrier(GetScene()));
    // A roster without a mission controller has its first drone in the air from the start; a mission
    // reports its own launches.
    if (!missionScript.Get())
        if (auto* recorder = engine::input::FlightRecorder::Of(GetRuntime())) recorder->FlightStarted();
}

void DroneController::LaunchNewDrone() {
    if (game::KillFeed* feed = killFeed.Get()) feed->ClearLines();
    if (engine::SceneObject* observation = bayraktar.Get()) observation->SetActive(false);
    i += 1;
    // Past the last pre-placed drone there is nothing left to launch.
    if (i >= 0 && i < static_cast<int>(drones.size()))
        if (engine::SceneObject* next = drones[i].Get()) {
            next->SetActive(true);
            if (auto* recorder = engine::input::FlightRecorder::Of(GetRuntime())) recorder->FlightStarted();
        }
}

void DroneController::MainMenu() {
    if (auto* recorder = engine::input::FlightRecorder::Of(GetRuntime())) recorder->FlightEnded();
    if (MissionScript* mission = missionScript.Get()) {
        mission->MainMenu();
        return;
    }
    // Free play hands its results to the menu; a roster of neither mode (the training range) leaves the
    // carrier as it found it.
    if (isFreeplay)
        if (DataCarrier* carrier = dataCarrier.Get()) carrier->isFreeplay = true;
    engine::Runtime& runtime = GetRuntime();
    if (!runtime.Content().HasScene("Menu")) {
        engine::log::Warning("DroneController: there is no \"Menu\" scene to go back to; staying here");
        return;
    }
    runtime.LoadSceneInBackground("Menu");
}

void DroneController::AssignCorrectVehicleMoney(const std::string& vehicleName, int earnedMoney) {
    if (!IsVehicleTypeName(vehicleName)) return;
    if (isFreeplay) earnedMoney /= 5;  // free play pays a fifth, truncated
    MoneyEarned += earnedMoney;
    DataCarrier* carrier = dataCarrier.Get();
    if (!carrier) return;
    if (int* earned = carrier->EarnedOfType(vehicleName)) *earned += earnedMoney;
    carrier->MoneyEarned += earnedMoney;
}

void DroneController::InfantryKilled(const std::string& type, int rewardAmount) {
    // In missions the soldiers credit their own reward, so only free play credits here (intended).
    if (isFreeplay && (type == "Infantry" || type == "Sniper")) {
        int reward = rewardAmount / 5;
        MoneyEarned += reward;
        if (DataCarrier* carrier = dataCarrier.Get()) {
            (type == "Infantry" ? carrier->infantryEarned : carrier->sniperEarned) += reward;
            carrier->MoneyEarned += reward;
        }
    }
    if (game::KillFeed* feed = killFeed.Get()) feed->Post("Red", "SOLDIER ELIMINATED");
}

void DroneController::KillFeed(const std::string&, int, int, int, engine::SceneObject*) {
    if (DataCarrier* carrier = dataCarrier.Get()) carrier->hasStats = true;
    if (game::KillFeed* feed = killFeed.Get()) feed->StartShowing();
}

void DroneController::Describe(engine::Describer<DroneController>& d) {
    d.Field("drones", &DroneController::drones)
        .Field("bayraktar", &DroneController::bayraktar)
        .Field("i", &DroneController::i)
        .Field("killFeed", &DroneController::killFeed)
        .Field("MoneyEarned", &DroneController::MoneyEarned)
        .Field("isFreeplay", &DroneController::isFreeplay)
        .Field("isMission", &DroneController::isMission)
        .Field("missionScript", &DroneController::missionScript)
        .Field("freeplayScript", &DroneController::freeplayScript)
        .Field("dataCarrier", &DroneController::dataCarrier);
    d.Method("LaunchNewDrone", &DroneController::LaunchNewDrone)
        .Method("MainMenu", &DroneController::MainMenu);
}

}  // namespace game
