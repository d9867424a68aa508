/*
 * Runs one mission from scene start to the return to the menu. The first frame reads the mission
 * index from the carrier and fills `vehicles`, the list that the recount, the end sequence and the
 * test kill all walk. SetDroneType chooses what LaunchDrone spawns. ResetEnemyStatus rebuilds the
 * totals from the targets' own state, and DroneExplosionCheck compares them, so the recount has to
 * run before the check. MainMenu then writes the result to the carrier and starts the countdown
 * that loads the menu scene.
 */
#include "Scripts/modes/MissionScript.h"

#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/targets/Soldier.h"
#include "Scripts/targets/StationarySoldier.h"
#include "Scripts/targets/Vehicle.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/input/FlightRecorder.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/TextLabel.h"

namespace game {

namespace {

// The warning in MainMenu spells this name out in its text, so change both together.
constexpr const char* kMenuScene = "Menu";

// The carrier that holds the results. Right after a scene load the scene may still hold its own copy of
// the carrier, already on its way out; writing to that one would lose the results, so the live one wins.
DataCarrier* FindCarrier(const engine::Scene& scene) {
    // The live instance counts only when it belongs to this scene; otherwise the search below
    // takes the first carrier that is not being destroyed.
    if (DataCarrier* live = DataCarrier::GetInstance(); live && &live->GetScene() == &scene) return live;
    for (DataCarrier* c : scene.FindComponents<DataCarrier>(true))
        if (!c->IsDestroying()) return c;
    return nullptr;
}

// An unset or vanished label is skipped, so callers need not check whether the scene provides one.
void SetText(const engine::Handle<engine::ui::TextLabel>& label, const std::string& text) {
    if (engine::ui::TextLabel* l = label.Get()) l->text = text;
}

// Entry `index` of a per-mission list, or null when the scene has none (the name goes on `missing`).
template <class T>
const T* MissionEntry(const std::vector<T>& list, int index, const char* listName, std::string& missing) {
    // The sign is tested before the cast because a negative int would turn into a huge size_t. An
    // entry that exists but holds an empty handle is still returned and not reported as missing,
    // so callers test the handle as well.
    if (index >= 0 && static_cast<size_t>(index) < list.size()) return &list[static_cast<size_t>(index)];
    // Collects the names for a single log entry: two failed lookups give "mapObject, targetPics".
    missing += missing.empty() ? listName : std::string(", ") + listName;
    return nullptr;
}

// Clears the per-type kill counters ahead of a recount. A type added to the carrier needs its
// member listed here too, or its kills would pile up with each recount.
void ZeroKillCounts(DataCarrier& c) {
    for (int DataCarrier::*count :
         {&DataCarrier::mtlb, &DataCarrier::mtlb6mb, &DataCarrier::btr80, &DataCarrier::btr82,
          &DataCarrier::bmp2, &DataCarrier::t72, &DataCarrier::tutel, &DataCarrier::infantry,
          &DataCarrier::sniper, &DataCarrier::tigr, &DataCarrier::murom, &DataCarrier::command,
          &DataCarrier::humvee, &DataCarrier::vab, &DataCarrier::m113, &DataCarrier::abrams})
        c.*count = 0;
}

}  // namespace

void MissionScript::OnFirstFrame() {
    StartMission();
}

void MissionScript::StartMission() {
    // Everything below works without a carrier: the index falls back to 0 and the callsign to an
    // empty text.
    dataCarrier = engine::HandleTo(FindCarrier(GetScene()));
    DataCarrier* carrier = dataCarrier.Get();
    if (!carrier) engine::log::Warning("MissionScript: the scene has no DataCarrier; playing mission 1");
    const int m = carrier ? carrier->missionIndex : 0;

    // The index counts from 0 and the title from 1, so index 2 reads "MISSION 3".
    SetText(missionNumberText, "MISSION " + engine::FormatInt(m + 1));

    std::string missing;
    if (auto* map = MissionEntry(mapObject, m, "mapObject", missing))
        if (engine::SceneObject* o = map->Get()) o->SetActive(true);
    if (auto* pics = MissionEntry(targetPics, m, "targetPics", missing))
        if (engine::SceneObject* o = pics->Get()) o->SetActive(true);

    if (auto* group = MissionEntry(missionVehicles, m, "missionVehicles", missing); group && group->Get()) {
        engine::SceneObject* parent = group->Get();
        std::vector<engine::SceneObject*> targets;
        // The children are copied out first, because detaching them while walking the parent by
        // index would shift the rest and skip some.
        for (size_t c = 0; c < parent->ChildCount(); ++c)
            targets.push_back(parent->Child(c));
        for (engine::SceneObject* target : targets) {
            vehicles.push_back(target->Self());
            // Each direct child counts as one target. It needs one of the components
            // ResetEnemyStatus looks at, or the destroyed count cannot reach this total.
            vehiclesToDestroy += 1;
        }
        // A strike looks for the vehicle on the root of what it touched, so the targets leave their group.
        for (engine::SceneObject* target : targets)
            target->SetParent(nullptr);
    }

    // Without an entry `dronesLeft` keeps the value it already had.
    if (auto* drones = MissionEntry(maxMissionDrones, m, "maxMissionDrones", missing)) dronesLeft = *drones;
    if (!missing.empty())
        engine::log::Error("MissionScript: mission " + engine::FormatInt(m) + " (\"MISSION " +
                           engine::FormatInt(m + 1) + "\") has no entry in " + missing +
                           "; the scene plays it without those");
    // Filled only when still empty: an earlier SetDroneType may have pointed `spawn` at the
    // loitering munitions' launch point, which must not be taken for the normal one.
    if (!normalSpawn) normalSpawn = spawn;
    SetText(dronesLeftText, "Drones left: " + engine::FormatInt(dronesLeft));

    callsign = carrier ? carrier->callsign : std::string();
    // Comes last because it needs the filled target list; it also clears the kill counts the
    // carrier brought along from before.
    ResetEnemyStatus();
}

void MissionScript::OnFrame() {
    if (!isTest) return;
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    if (input && input->KeyPressed("A")) KillAllVehicles();
}

void MissionScript::ResetEnemyStatus() {
    // Counting starts from zero each time, so calling this twice in a row gives the same totals
    // and no kill is counted twice.
    vehiclesDestroyed = remaining = killed = damaged = 0;
    DataCarrier* carrier = dataCarrier.Get();
    if (carrier) ZeroKillCounts(*carrier);

    ReconScript* recon = bayraktar ? bayraktar->Get<ReconScript>() : nullptr;
    for (const engine::Handle<engine::SceneObject>& handle : vehicles) {
        engine::SceneObject* target = handle.Get();
        if (!target) continue;  // a target that was removed from the scene counts for nothing
        // A living damaged vehicle is in both `damaged` and `remaining`; a dead one is only in
        // `killed` and `vehiclesDestroyed`. Five vehicles with one dead and two of the others
        // damaged give killed 1, damaged 2, remaining 4.
        if (Vehicle* v = target->Get<Vehicle>()) {
            if (v->isDead) {
                killed += 1;
                vehiclesDestroyed += 1;
                // A name outside the type table counts as destroyed without a type count (intended).
                if (int* kills = carrier ? carrier->KillsOfType(v->Name) : nullptr) *kills += 1;
            } else {
                if (v->isDamaged) damaged += 1;
                remaining += 1;
            }
        }
        if (StationarySoldier* s = target->Get<StationarySoldier>()) {
            if (s->isDead) {
                // Stationary soldiers split into snipers and infantry by their flag, while the
                // Soldier branch below knows infantry only.
                if (carrier) (s->isSniper ? carrier->sniper : carrier->infantry) += 1;
                killed += 1;
                vehiclesDestroyed += 1;
            } else {
                remaining += 1;
            }
        }
        if (Soldier* s = target->Get<Soldier>()) {
            if (s->isDead) {
                if (carrier) carrier->infantry += 1;
                killed += 1;
                vehiclesDestroyed += 1;
            } else {
                remaining += 1;
            }
        }
        // Written inside the loop, so a mission without targets leaves the labels as authored (intended).
        if (recon) {
            // Rewritten for each target with the totals so far; the pass over the last existing
            // target leaves the complete numbers.
            SetText(recon->damaged, "Damaged: " + engine::FormatInt(damaged));
            SetText(recon->killed, "Killed: " + engine::FormatInt(killed));
            SetText(recon->remaining, "Remaining: " + engine::FormatInt(remaining));
        }
    }
}

void MissionScript::DroneExplosionCheck() {
    // Uses the totals of the latest recount. Several explosions may each schedule the end, which
    // `menuStarted` reduces to one run. With no targets at all 0 equals 0, so the first check ends
    // the mission.
    if (dronesLeft <= 0 || vehiclesToDestroy == vehiclesDestroyed) CallLater("MainMenu", 0.2);
}

void MissionScript::SetDroneType(const std::string& type) {
    // The loadout hands over its first choice on its own first frame, which may come before ours: the
    // scene's launch point has to be remembered here, or that choice would launch from nowhere.
    if (!normalSpawn) normalSpawn = spawn;
    // Cleared before the type is compared, so at most one flag is set afterwards.
    currentlyKamikaze = currentlyLauncher = currentlySwitchblade = currentlyLancet = false;
    const std::string* chosen = nullptr;
    if (type == "KAMIKAZE") {
        chosen = &kamikazeDrone;
        spawn = normalSpawn;
        currentlyKamikaze = true;
    } else if (type == "LAUNCHER") {
        chosen = &launcherDrone;
        spawn = normalSpawn;
        currentlyLauncher = true;
    } else if (type == "SWITCHBLADE") {
        chosen = &switchblade;
        spawn = lancetSpawn;
        currentlySwitchblade = true;
    } else if (type == "LANCET") {
        chosen = &lancet;
        spawn = lancetSpawn;
        currentlyLancet = true;
    } else {
        // An unknown type keeps the previous template and launch point, with all four flags off.
        return;
    }
    // The choice is stored even when its template is missing; LaunchDrone tests it again and
    // refuses to launch.
    drone = *chosen;
    if (drone.empty() || !GetRuntime().Content().HasTemplate(drone))
        engine::log::Warning("MissionScript: no drone template for " + type + " in this build (\"" + drone +
                             "\"); launching will do nothing until another drone is chosen");
}

void MissionScript::LaunchDrone() {
    // Checked before anything changes: a missing template or launch point must not cost the player a drone
    // or leave the screen without a camera.
    if (drone.empty() || !GetRuntime().Content().HasTemplate(drone)) {
        engine::log::Warning("MissionScript: there is no drone template \"" + drone + "\"; nothing launched");
        return;
    }
    engine::SceneObject* at = spawn.Get();
    if (!at) {
        engine::log::Warning("MissionScript: no launch point is set; nothing launched");
        return;
    }

    // Both views go dark only after the two checks above have passed.
    if (engine::SceneObject* cam = mainCamera.Get()) cam->SetActive(false);
    if (engine::SceneObject* recon = bayraktar.Get()) recon->SetActive(false);

    dronesLeft -= 1;  // no check of the count: the launch button's availability is scene logic (intended)
    SetText(dronesLeftText, "Drones left: " + engine::FormatInt(dronesLeft));

    engine::SceneObject* launched = GetScene().Spawn(drone, at->Position(), at->Rotation());
    if (auto* recorder = engine::input::FlightRecorder::Of(GetRuntime())) recorder->FlightStarted();
    if (launched) {
        // Whichever drone kind it is, its display's callsign label is its reflected "callsign" reference.
        if (DroneScript* kamikaze = launched->Get<DroneScript>()) {
            SetText(kamikaze->callsign, callsign);
        } else {
            // Other drone kinds are searched through reflection: the field is written out as JSON,
            // and the text under its "ref" key is used to find the label's object in the scene.
            // Only the first component with a "callsign" field is tried.
            for (const auto& c : launched->Components()) {
                const engine::FieldInfo* field = c->Type().FindField("callsign");
                if (!field) continue;
                const engine::Json ref = field->write(c.get(), engine::SaveContext{});
                if (ref.is_object() && ref.contains("ref") && ref["ref"].is_string())
                    if (engine::SceneObject* labelObject = GetScene().Find(ref["ref"].get<std::string>()))
                        if (auto* label = labelObject->Get<engine::ui::TextLabel>()) label->text = callsign;
                break;
            }
        }
    }

    // Reached only after both launch checks, so a refused launch leaves the flag alone.
    if (DataCarrier* carrier = dataCarrier.Get()) carrier->hasStats = true;
}

void MissionScript::MainMenu() {
    // A second run would call EndGame on the vehicles again and start another countdown.
    if (menuStarted) return;
    menuStarted = true;
    if (auto* recorder = engine::input::FlightRecorder::Of(GetRuntime())) recorder->FlightEnded();

    DataCarrier* carrier = dataCarrier.Get();
    // The handle is empty if no carrier was found at the start or it has since gone, so the scene
    // is searched once more.
    if (!carrier) carrier = FindCarrier(GetScene());
    if (carrier) {
        carrier->isFreeplay = false;
        carrier->isMission = true;
        carrier->sceneIndex = sceneIndex;
    }
    // Only targets with a Vehicle component get this call; soldiers are passed over.
    for (const engine::Handle<engine::SceneObject>& handle : vehicles)
        if (engine::SceneObject* target = handle.Get())
            if (Vehicle* v = target->Get<Vehicle>()) v->EndGame();
    if (carrier) {
        // The targets alone decide: 4 of 5 destroyed is "FAILURE", 5 of 5 is "SUCCESS" even if the
        // last drone was spent on it.
        carrier->missionStatus = vehiclesDestroyed < vehiclesToDestroy ? "FAILURE" : "SUCCESS";
        carrier->hasStats = true;
    }

    if (engine::SceneObject* screen = endScreen.Get()) screen->SetActive(true);
    if (!GetRuntime().Content().HasScene(kMenuScene))
        engine::log::Warning("MissionScript: there is no \"Menu\" scene to go back to; the end screen stays");
    StartRoutine(EndScreenCountdown(3));
}

engine::Routine MissionScript::EndScreenCountdown(float time) {
    float t = time;
    while (t > 0) {
        // Time is taken off before the text is set, so the full 3 is never shown. With frames of
        // 0.5 s the values run 2.5, 2, 1.5, 1, 0.5, 0, and the menu load starts one frame after
        // the 0.
        t -= Time().deltaTime;
        // The last value shown can be slightly below 0 (intended).
        SetText(endScreenTimer, "LOADING DEBRIEF IN: " + engine::FormatFloat(t));
        co_await engine::NextFrame();
    }
    // Without a menu scene the routine simply ends and the end screen remains.
    if (GetRuntime().Content().HasScene(kMenuScene)) GetRuntime().LoadSceneInBackground(kMenuScene);
}

void MissionScript::KillAllVehicles() {
    for (const engine::Handle<engine::SceneObject>& handle : vehicles) {
        engine::SceneObject* target = handle.Get();
        if (!target) continue;
        // Unlike the recount, this chain stops at the first matching component, so one target is
        // killed in one way only.
        if (Vehicle* v = target->Get<Vehicle>()) {
            v->Health = 0;
            v->SetVehicleStatus();
        } else if (StationarySoldier* s = target->Get<StationarySoldier>()) {
            // A soldier dies once: a second death would pay his reward twice.
            if (!s->isDead) s->StartDeath();
        } else if (Soldier* s = target->Get<Soldier>()) {
            if (!s->isDead) s->StartDeath();
        }
    }
    // The order matters: the check compares `vehiclesDestroyed`, which this recount brings up to
    // date.
    ResetEnemyStatus();
    DroneExplosionCheck();
}

void MissionScript::Describe(engine::Describer<MissionScript>& d) {
    // The strings are the names reflection knows the members by, so renaming a C++ member does not
    // change them by itself.
    d.Field("mainCamera", &MissionScript::mainCamera)
        .Field("bayraktar", &MissionScript::bayraktar)
        .Field("dataCarrier", &MissionScript::dataCarrier)
        .Field("drone", &MissionScript::drone)
        .Field("kamikazeDrone", &MissionScript::kamikazeDrone)
        .Field("launcherDrone", &MissionScript::launcherDrone)
        .Field("switchblade", &MissionScript::switchblade)
        .Field("lancet", &MissionScript::lancet)
        .Field("droneSelected", &MissionScript::droneSelected)
        .Field("dronesLeft", &MissionScript::dronesLeft)
        .Field("dronesLeftText", &MissionScript::dronesLeftText)
        .Field("spawn", &MissionScript::spawn)
        .Field("normalSpawn", &MissionScript::normalSpawn)
        .Field("lancetSpawn", &MissionScript::lancetSpawn)
        .Field("callsign", &MissionScript::callsign)
        .Field("vehiclesToDestroy", &MissionScript::vehiclesToDestroy)
        .Field("vehiclesDestroyed", &MissionScript::vehiclesDestroyed)
        .Field("remaining", &MissionScript::remaining)
        .Field("killed", &MissionScript::killed)
        .Field("damaged", &MissionScript::damaged)
        .Field("endScreen", &MissionScript::endScreen)
        .Field("endScreenTimer", &MissionScript::endScreenTimer)
        .Field("vehicles", &MissionScript::vehicles)
        .Field("menuStarted", &MissionScript::menuStarted)
        .Field("mapObject", &MissionScript::mapObject)
        .Field("missionVehicles", &MissionScript::missionVehicles)
        .Field("targetPics", &MissionScript::targetPics)
        .Field("maxMissionDrones", &MissionScript::maxMissionDrones)
        .Field("killFeed", &MissionScript::killFeed)
        .Field("sceneIndex", &MissionScript::sceneIndex)
        .Field("missionNumberText", &MissionScript::missionNumberText)
        .Field("currentlyKamikaze", &MissionScript::currentlyKamikaze)
        .Field("currentlyLauncher", &MissionScript::currentlyLauncher)
        .Field("currentlySwitchblade", &MissionScript::currentlySwitchblade)
        .Field("currentlyLancet", &MissionScript::currentlyLancet)
        .Field("isTest", &MissionScript::isTest);
    // "MainMenu" has to stay listed under exactly this name, since DroneExplosionCheck schedules
    // it by that text. StartMission and EndScreenCountdown are called directly from C++ and are
    // not listed.
    d.Method("ResetEnemyStatus", &MissionScript::ResetEnemyStatus)
        .Method("DroneExplosionCheck", &MissionScript::DroneExplosionCheck)
        .Method("SetDroneType", &MissionScript::SetDroneType)
        .Method("LaunchDrone", &MissionScript::LaunchDrone)
        .Method("MainMenu", &MissionScript::MainMenu)
        .Method("KillAllVehicles", &MissionScript::KillAllVehicles);
}

}  // namespace game
