/*
 * Runs free play in three strands that share this component's fields. Targets are drawn at random
 * from the shrinking allVehicles pool and switched on, five on the first frame and one per later
 * request. The drone is chosen by SetDroneType, which stores a template name and a launch point,
 * and LaunchDrone reads both. Results come from ResetEnemyStatus, which walks the separate
 * vehicles list and rebuilds the carrier's totals from zero, so a target has to be in both lists
 * to appear and to count. The carrier must be found before the first recount, and OnFirstFrame
 * keeps that order.
 */
#include "Scripts/modes/Freeplay.h"

#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/Lancet.h"
#include "Scripts/drones/LauncherDrone.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/targets/Soldier.h"
#include "Scripts/targets/StationarySoldier.h"
#include "Scripts/targets/Vehicle.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/TextLabel.h"

namespace game {

namespace {

// Drives both the pool size check and the opening draws. The error text in OnFirstFrame spells the
// number out as a word, so the two have to change together.
constexpr int kInitialTargets = 5;

// The carrier that holds the results. Right after a scene load the scene may still hold its own copy of
// the carrier, already on its way out; writing to that one would lose the results, so the live one wins.
DataCarrier* FindCarrier(const engine::Scene& scene) {
    // The live instance counts only if it belongs to the scene asked about; otherwise the search
    // below decides.
    if (DataCarrier* live = DataCarrier::GetInstance(); live && &live->GetScene() == &scene) return live;
    for (DataCarrier* c : scene.FindComponents<DataCarrier>(true))
        if (!c->IsDestroying()) return c;
    // Callers have to cope with null: free play then still runs and keeps its own counters, but no
    // kills or money are recorded.
    return nullptr;
}

// A label that is unset or already gone is skipped, so displays may leave out any of them.
void SetText(const engine::Handle<engine::ui::TextLabel>& label, const std::string& text) {
    if (engine::ui::TextLabel* l = label.Get()) l->text = text;
}

// Clears every kill count, every per-type sum and the overall sum through one list of member
// pointers. A counter that ResetEnemyStatus adds to but that is absent from this list would grow
// with each recount: one dead tank would read 1, then 2, then 3. The hasStats flag is not reset
// here.
void ZeroResults(DataCarrier& c) {
    for (int DataCarrier::*value :
         {&DataCarrier::mtlb,          &DataCarrier::mtlb6mb,      &DataCarrier::btr80,
          &DataCarrier::btr82,         &DataCarrier::bmp2,         &DataCarrier::t72,
          &DataCarrier::tutel,         &DataCarrier::infantry,     &DataCarrier::sniper,
          &DataCarrier::tigr,          &DataCarrier::murom,        &DataCarrier::command,
          &DataCarrier::humvee,        &DataCarrier::vab,          &DataCarrier::m113,
          &DataCarrier::abrams,        &DataCarrier::mtlbEarned,   &DataCarrier::mtlb6mbEarned,
          &DataCarrier::btr80Earned,   &DataCarrier::btr82Earned,  &DataCarrier::bmp2Earned,
          &DataCarrier::t72Earned,     &DataCarrier::tutelEarned,  &DataCarrier::infantryEarned,
          &DataCarrier::sniperEarned,  &DataCarrier::tigrEarned,   &DataCarrier::muromEarned,
          &DataCarrier::commandEarned, &DataCarrier::humveeEarned, &DataCarrier::vabEarned,
          &DataCarrier::m113Earned,    &DataCarrier::abramsEarned, &DataCarrier::MoneyEarned})
        c.*value = 0;
}

}  // namespace

// Finds the carrier and roster, opens the game with the first targets, and finishes with a
// recount. That recount comes last because it needs the carrier, and it also wipes whatever
// results the carrier brought along from before.
void Freeplay::OnFirstFrame() {
    engine::Scene& scene = GetScene();
    dataCarrier = engine::HandleTo(FindCarrier(scene));
    DataCarrier* carrier = dataCarrier.Get();
    if (carrier) {
        carrier->missionStatus = "FREEPLAY";
        carrier->isFreeplay = true;
    } else {
        engine::log::Warning("Freeplay: the scene has no DataCarrier; results will not reach the menu");
    }
    if (!droneController) droneController = engine::HandleTo(scene.FindComponent<DroneController>());
    if (!droneController)
        engine::log::Error("Freeplay: the scene has no DroneController; an empty pool cannot end free play");

    normalSpawn = droneSpawn;
    if (allVehicles.size() < static_cast<size_t>(kInitialTargets))
        engine::log::Error("Freeplay: the pool holds " +
                           engine::FormatInt(static_cast<int>(allVehicles.size())) +
                           " targets; free play starts with five");
    // A pool that is too small is reported above but does not stop the start: with three entries
    // the first three draws empty it and the last two return without doing anything.
    for (int k = 0; k < kInitialTargets; ++k)
        EnableInitialRandomObject();

    droneSelected = 0;
    callsign = carrier ? carrier->callsign : std::string();
    ResetEnemyStatus();
}

// Moves one pool entry into play. The index must be below the pool's size, since nothing checks it
// here.
void Freeplay::Enable(size_t poolIndex) {
    engine::SceneObject* target = allVehicles[poolIndex].Get();
    // An entry whose object is gone stays where it is (the draw found nothing to switch on).
    if (!target) return;
    target->SetActive(true);
    // Erasing closes the gap and keeps the order, so the entry that was last stays last. The
    // opening draws rely on this to hold that entry back; filling the gap with the last entry
    // instead would break it.
    allVehicles.erase(allVehicles.begin() + static_cast<std::ptrdiff_t>(poolIndex));
    enabledObjects.push_back(target->Self());
}

void Freeplay::EnableInitialRandomObject() {
    if (allVehicles.empty()) return;
    // 0 … n − 2: the start never picks the pool's last entry; a pool of one yields its only one.
    const int n = static_cast<int>(allVehicles.size());
    // The upper bound is exclusive. With six entries the draw gives 0 to 4, and after five
    // successful draws only the original last entry is left in the pool.
    Enable(static_cast<size_t>(GetRuntime().GetRandom().RangeInt(0, n - 1)));
}

// The end comes on the request that finds the pool already empty, not on the draw that empties it.
// With eight pool entries, five come on at the start and three requests bring on the rest; the
// fourth request returns to the menu, even if other targets are still alive.
void Freeplay::EnableRandomObject() {
    if (allVehicles.empty()) {
        if (DroneController* roster = droneController.Get()) roster->MainMenu();
        return;
    }
    const int n = static_cast<int>(allVehicles.size());
    // Unlike the opening draw, this one covers the whole pool: with three entries it gives 0, 1 or
    // 2.
    Enable(static_cast<size_t>(GetRuntime().GetRandom().RangeInt(0, n)));
}

void Freeplay::AllObjectsEnabled() {
    // Without a roster nothing happens, because only the roster can lead back to the menu.
    if (DroneController* roster = droneController.Get()) roster->MainMenu();
}

// Counts everything again from the targets' present state instead of adding the latest strike. It
// can therefore run any number of times without paying for the same kill twice. The three
// component checks below are independent of each other, so an object is counted once for each
// matching component that it carries.
void Freeplay::ResetEnemyStatus() {
    damaged = killed = remaining = 0;
    DataCarrier* carrier = dataCarrier.Get();
    if (carrier) ZeroResults(*carrier);

    // The recount works without an observation drone; only the label updates are left out.
    ReconScript* recon = bayraktar ? bayraktar->Get<ReconScript>() : nullptr;
    for (const engine::Handle<engine::SceneObject>& handle : vehicles) {
        engine::SceneObject* target = handle.Get();
        if (!target) continue;  // a target removed from the scene counts for nothing
        if (Vehicle* v = target->Get<Vehicle>()) {
            if (v->isDead) {
                killed += 1;
                if (carrier) {
                    // A name the carrier does not know yields null: the vehicle still raises the
                    // killed counter on the display but brings no type count and no money.
                    if (int* kills = carrier->KillsOfType(v->Name)) {
                        *kills += 1;
                        // Integer division drops the remainder for each kill separately: a reward
                        // of 99 pays 19, so two such kills pay 38, not 39. The EarnedOfType call
                        // below is used unchecked, so it must know every name that KillsOfType
                        // knows.
                        const int reward = v->moneyEarnedOnKill / 5;
                        *carrier->EarnedOfType(v->Name) += reward;
                        carrier->MoneyEarned += reward;
                    }
                }
            } else {
                // Damage earns nothing in free play.
                if (v->isDamaged) damaged += 1;
                // A damaged vehicle is also a remaining one. One dead, one damaged and one intact
                // vehicle give killed 1, damaged 1 and remaining 2. Whether the target is switched
                // on is not asked, so vehicles still waiting in the pool count as well.
                remaining += 1;
            }
            // Any vehicle found is enough to set this, even an intact one, whereas infantry sets
            // it only once dead.
            if (carrier) carrier->hasStats = true;
        }
        if (StationarySoldier* s = target->Get<StationarySoldier>(); s && s->isDead) {
            killed += 1;
            if (carrier) {
                const int reward = s->rewardAmount / 5;
                (s->isSniper ? carrier->sniper : carrier->infantry) += 1;
                (s->isSniper ? carrier->sniperEarned : carrier->infantryEarned) += reward;
                carrier->MoneyEarned += reward;
                carrier->hasStats = true;
            }
        }
        // This kind has no sniper variant, so its kills go to the infantry count and sum.
        if (Soldier* s = target->Get<Soldier>(); s && s->isDead) {
            killed += 1;
            if (carrier) {
                const int reward = s->rewardAmount / 5;
                carrier->infantry += 1;
                carrier->infantryEarned += reward;
                carrier->MoneyEarned += reward;
                carrier->hasStats = true;
            }
        }
        // Living soldiers are not counted as remaining in free play. Written inside the loop, so a scene
        // without targets leaves the labels as authored.
        if (recon) {
            // Rewritten for each target with the totals so far; the pass over the last existing
            // target leaves the final figures.
            SetText(recon->damaged, "Damaged: " + engine::FormatInt(damaged));
            SetText(recon->killed, "Killed: " + engine::FormatInt(killed));
            SetText(recon->remaining, "Remaining: " + engine::FormatInt(remaining));
        }
    }
}

void Freeplay::AssignMoneyOnMainMenu() {
    DroneController* roster = droneController.Get();
    DataCarrier* carrier = dataCarrier.Get();
    for (const engine::Handle<engine::SceneObject>& handle : vehicles) {
        engine::SceneObject* target = handle.Get();
        if (!target) continue;
        if (Vehicle* v = target->Get<Vehicle>()) {
            if (roster && v->isDead)
                roster->AssignCorrectVehicleMoney(v->Name, v->moneyEarnedOnKill);
            else if (roster && v->isDamaged)
                roster->AssignCorrectVehicleMoney(v->Name, v->moneyEarnedOnDamage);
        }
        if (StationarySoldier* s = target->Get<StationarySoldier>(); s && s->isDead && carrier) {
            (s->isSniper ? carrier->sniperEarned : carrier->infantryEarned) += s->rewardAmount / 5;
            carrier->MoneyEarned += s->rewardAmount / 5;
        }
        if (Soldier* s = target->Get<Soldier>(); s && s->isDead && carrier) {
            carrier->infantryEarned += s->rewardAmount / 5;
            carrier->MoneyEarned += s->rewardAmount / 5;
        }
    }
}

void Freeplay::SetDroneType(const std::string& type) {
    // The loadout hands over its first choice on its own first frame, which may come before ours: the
    // scene's launch point has to be remembered here, or that choice would launch from nowhere.
    if (!normalSpawn) normalSpawn = droneSpawn;
    // All four flags are cleared first, so at most one is set after any call.
    currentlyKamikaze = currentlyLauncher = currentlySwitchblade = currentlyLancet = false;
    const std::string* chosen = nullptr;
    bool* flag = nullptr;
    if (type == "KAMIKAZE") {
        chosen = &kamikazeDrone, flag = &currentlyKamikaze, droneSpawn = normalSpawn;
    } else if (type == "LAUNCHER") {
        chosen = &launcherDrone, flag = &currentlyLauncher, droneSpawn = normalSpawn;
    } else if (type == "SWITCHBLADE") {
        chosen = &switchblade, flag = &currentlySwitchblade, droneSpawn = lancetSpawn;
    } else if (type == "LANCET") {
        chosen = &lancet, flag = &currentlyLancet, droneSpawn = lancetSpawn;
    } else {
        engine::log::Warning("Freeplay: unknown drone type \"" + type + "\"; nothing will launch from it");
        return;
    }
    *flag = true;
    // The name is stored even when the build lacks the template. The check below only warns, and
    // LaunchDrone makes the same test again before it launches.
    drone = *chosen;
    if (drone.empty() || !GetRuntime().Content().HasTemplate(drone))
        engine::log::Warning("Freeplay: no drone template for " + type + " in this build (\"" + drone +
                             "\"); launching will do nothing until another drone is chosen");
}

void Freeplay::LaunchDrone() {
    // Checked before anything changes: a missing template or launch point must not leave the screen
    // without a camera.
    if (drone.empty() || !GetRuntime().Content().HasTemplate(drone)) {
        engine::log::Warning("Freeplay: there is no drone template \"" + drone + "\"; nothing launched");
        return;
    }
    engine::SceneObject* at = droneSpawn.Get();
    if (!at) {
        engine::log::Warning("Freeplay: no launch point is set; nothing launched");
        return;
    }
    if (engine::SceneObject* cam = mainCamera.Get(); cam && cam->ActiveSelf()) cam->SetActive(false);
    if (engine::SceneObject* recon = bayraktar.Get()) recon->SetActive(false);
    // Clearing also empties the feed's list, whose length sets how far down a new line goes, so
    // the next strike's lines start at the top again.
    if (DroneController* roster = droneController.Get())
        if (KillFeed* feed = roster->killFeed.Get()) feed->ClearLines();

    engine::SceneObject* launched = GetScene().Spawn(drone, at->Position(), at->Rotation());
    if (!launched) return;
    // The three drone kinds are tried in turn and the first component found gets the callsign. A
    // template with none of them still launches, but without the callsign being written.
    if (auto* d = launched->Get<DroneScript>())
        SetText(d->callsign, callsign);
    else if (auto* l = launched->Get<LauncherDrone>())
        SetText(l->callsign, callsign);
    else if (auto* m = launched->Get<Lancet>())
        SetText(m->callsign, callsign);
}

// Each member is registered under a separate string, so a renamed member keeps its registered name
// until the string is changed too.
void Freeplay::Describe(engine::Describer<Freeplay>& d) {
    d.Field("allVehicles", &Freeplay::allVehicles)
        .Field("enabledObjects", &Freeplay::enabledObjects)
        .Field("dataCarrier", &Freeplay::dataCarrier)
        .Field("droneController", &Freeplay::droneController)
        .Field("mainCamera", &Freeplay::mainCamera)
        .Field("bayraktar", &Freeplay::bayraktar)
        .Field("drone", &Freeplay::drone)
        .Field("kamikazeDrone", &Freeplay::kamikazeDrone)
        .Field("launcherDrone", &Freeplay::launcherDrone)
        .Field("switchblade", &Freeplay::switchblade)
        .Field("lancet", &Freeplay::lancet)
        .Field("currentlyKamikaze", &Freeplay::currentlyKamikaze)
        .Field("currentlyLauncher", &Freeplay::currentlyLauncher)
        .Field("currentlySwitchblade", &Freeplay::currentlySwitchblade)
        .Field("currentlyLancet", &Freeplay::currentlyLancet)
        .Field("droneSelected", &Freeplay::droneSelected)
        .Field("droneSpawn", &Freeplay::droneSpawn)
        .Field("normalSpawn", &Freeplay::normalSpawn)
        .Field("lancetSpawn", &Freeplay::lancetSpawn)
        .Field("callsign", &Freeplay::callsign)
        .Field("remaining", &Freeplay::remaining)
        .Field("killed", &Freeplay::killed)
        .Field("damaged", &Freeplay::damaged)
        .Field("vehicles", &Freeplay::vehicles);
    // Only parts of the public interface are registered as methods; the two private drawing
    // helpers can be reached from this class alone.
    d.Method("ResetEnemyStatus", &Freeplay::ResetEnemyStatus)
        .Method("EnableRandomObject", &Freeplay::EnableRandomObject)
        .Method("SetDroneType", &Freeplay::SetDroneType)
        .Method("LaunchDrone", &Freeplay::LaunchDrone)
        .Method("AllObjectsEnabled", &Freeplay::AllObjectsEnabled)
        .Method("AssignMoneyOnMainMenu", &Freeplay::AssignMoneyOnMainMenu);
}

}  // namespace game
