// The free-play controller on a field built in code: the start's draw of five targets, the draws a dying
// vehicle asks for, the end when the pool is empty, the recount's kills and rewards (a fifth of each
// kill's reward, nothing for damage), the drone types and the launch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/DronesComponents.h"
#include "Scripts/menu/MenuComponents.h"
#include "Scripts/menu/SettingsComponents.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/InfantryComponents.h"
#include "Scripts/targets/Soldier.h"
#include "Scripts/targets/StationarySoldier.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehicleComponents.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/GameRuntime.h"

namespace freeplaytest {
namespace {

using namespace engine;
using game::DataCarrier;
using game::Freeplay;

// A headless game runtime on the shipped templates, with a field holding a carrier, a free-play roster,
// launch points and a free-play controller that starts on the first frame after Start().
struct Field {
    Field() : dataDir("freeplay"), rt(game_test::HeadlessOptions(dataDir.Path())) {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        game_test::InstallSystems(rt, dataDir.Path());
        TypeRegistry& t = rt.Types();
        game_test::RegisterEngineComponents(t);
        game::RegisterModesComponents(t);
        game::RegisterDronesComponents(t);
        game::RegisterVehicleComponents(t);
        game::RegisterInfantryComponents(t);
        // The drone templates carry the loadout's detonator switch and the pause menu's settings.
        game::RegisterMenuComponents(t);
        game::RegisterSettingsComponents(t);
        rt.Content().AddScene("Menu", Json::parse(R"({"scene": "Menu", "objects": [
            {"name": "Data Carrier", "components": [{"type": "DataCarrier"}]}]})"));
        rt.ResetScene("Freeplay Field");
        carrier = Obj("Data Carrier")->Add<DataCarrier>();
        carrier->callsign = "KESTREL";
        roster = Obj("Drone Roster")->Add<game::DroneController>();
        roster->isFreeplay = true;
        SceneObject* controller = Obj("Freeplay");
        controller->SetActive(false);  // wired first, started by Start()
        freeplay = controller->Add<Freeplay>();
        roster->freeplayScript = HandleTo(freeplay);
        freeplay->droneSpawn = Obj("Launch Point")->Self();
        freeplay->droneSpawn->SetPosition({0, 1, -30});
        freeplay->lancetSpawn = Obj("Lancet Launch Point")->Self();
        freeplay->lancetSpawn->SetPosition({0, 40, -80});
        freeplay->mainCamera = Obj("Main Camera")->Self();
        freeplay->kamikazeDrone = "Kamikaze Drone";
        freeplay->launcherDrone = "Launcher Drone";
        freeplay->switchblade = "Switchblade";
        freeplay->lancet = "Lancet";
    }

    SceneObject* Obj(const std::string& name) { return rt.GetScene().CreateObject(name); }

    // A pool entry, switched off, that is also one of the targets the recount walks.
    SceneObject* Target(const std::string& name) {
        SceneObject* o = Obj(name);
        o->SetActive(false);
        freeplay->allVehicles.push_back(o->Self());
        freeplay->vehicles.push_back(o->Self());
        return o;
    }
    game::Vehicle* AddVehicle(const std::string& type, int onKill, int onDamage = 0) {
        SceneObject* o = Target(type + " " + std::to_string(freeplay->vehicles.size()));
        auto* v = o->Add<game::Vehicle>();
        v->Name = type;
        v->Health = 100;
        v->moneyEarnedOnKill = onKill;
        v->moneyEarnedOnDamage = onDamage;
        v->droneController = HandleTo(roster);
        return v;
    }
    game::Soldier* AddSoldier(int reward) {
        auto* s = Target("Rifleman " + std::to_string(freeplay->vehicles.size()))->Add<game::Soldier>();
        s->isStationary = true;
        s->isFreeplay = true;
        s->rewardAmount = reward;
        s->freeplayScript = HandleTo(freeplay);
        return s;
    }
    game::StationarySoldier* AddStationary(int reward, bool sniper) {
        auto* s =
            Target("Sentry " + std::to_string(freeplay->vehicles.size()))->Add<game::StationarySoldier>();
        s->rewardAmount = reward;
        s->isSniper = sniper;
        s->droneController = HandleTo(roster);
        return s;
    }
    void Start() {
        freeplay->Object().SetActive(true);
        rt.RunFrames(1);
    }
    // What a warhead does to a vehicle: hit points, the vehicle's own update, then the strike's recount.
    void Strike(game::Vehicle* v, float health = 0) {
        v->Health = health;
        v->SetVehicleStatus();
        freeplay->ResetEnemyStatus();
    }

    game_test::TempDataDir dataDir;
    Runtime rt;
    DataCarrier* carrier = nullptr;
    game::DroneController* roster = nullptr;
    Freeplay* freeplay = nullptr;
};

std::vector<std::string> Names(const Freeplay::ObjectList& list) {
    std::vector<std::string> names;
    for (const auto& h : list)
        names.push_back(h ? h->Name() : "<gone>");
    return names;
}

TEST(FreeplayTest, TheStartMarksFreePlayAndSwitchesOnFiveTargetsButNeverThePoolsLastEntry) {
    // Each of the start's draws is from 0 … n − 2, so the entry that ends the pool is never drawn: of six
    // targets it is always the one left, whatever the seed.
    for (uint64_t seed : {1u, 2u, 3u, 17u, 99u, 12345u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Field f;
        GlobalRandom().Seed(seed);
        std::vector<SceneObject*> targets;
        for (int k = 0; k < 6; ++k)
            targets.push_back(&f.AddVehicle("T-72", 1000)->Object());
        f.freeplay->droneSelected = 3;
        f.Start();

        ASSERT_EQ(f.freeplay->allVehicles.size(), 1u);
        EXPECT_EQ(f.freeplay->allVehicles[0].Get(), targets[5]) << "the start drew the pool's last entry";
        EXPECT_FALSE(targets[5]->ActiveSelf());
        ASSERT_EQ(f.freeplay->enabledObjects.size(), 5u);
        for (const auto& on : f.freeplay->enabledObjects)
            EXPECT_TRUE(on->ActiveSelf()) << on->Name() << " was drawn but not switched on";
        EXPECT_EQ(f.carrier->missionStatus, "FREEPLAY");
        EXPECT_TRUE(f.carrier->isFreeplay);
        EXPECT_EQ(f.freeplay->callsign, "KESTREL");
        EXPECT_EQ(f.freeplay->droneSelected, 0);
        EXPECT_EQ(f.freeplay->normalSpawn.Get(), f.freeplay->droneSpawn.Get());
        EXPECT_EQ(f.freeplay->remaining, 6) << "targets still in the pool are targets of the scene";
        EXPECT_EQ(f.freeplay->droneController.Get(), f.roster) << "the roster was not found";
    }
}

TEST(FreeplayTest, TwoLeftInThePoolTheInitialDrawCanOnlyPickTheFirst) {
    // A pool of two: the first draw must take the first entry, the second (a pool of one) takes the only
    // one, and the three draws after find nothing.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Field f;
        GlobalRandom().Seed(seed);
        f.AddVehicle("BMP-2", 500);
        f.AddVehicle("BTR-80", 500);
        LogCapture log;
        f.Start();
        EXPECT_TRUE(log.Contains(LogLevel::Error, "pool holds 2")) << "a pool too small went unreported";
        EXPECT_EQ(Names(f.freeplay->enabledObjects), (std::vector<std::string>{"BMP-2 0", "BTR-80 1"}));
        EXPECT_TRUE(f.freeplay->allVehicles.empty());
    }
}

TEST(FreeplayTest, EveryDyingVehicleSwitchesOnAnotherUntilAKillOnTheEmptyPoolGoesBackToTheMenu) {
    Field f;
    for (int k = 0; k < 7; ++k)
        f.AddVehicle("BTR-82", 350);
    f.Start();
    ASSERT_EQ(f.freeplay->allVehicles.size(), 2u);

    for (size_t k = 0; k < 2; ++k) {
        f.Strike(f.freeplay->enabledObjects[k]->Get<game::Vehicle>());
        EXPECT_EQ(f.freeplay->allVehicles.size(), 1 - k);
        ASSERT_EQ(f.freeplay->enabledObjects.size(), 6 + k);
        EXPECT_TRUE(f.freeplay->enabledObjects.back()->ActiveSelf()) << "the new target stayed off";
    }
    f.rt.RunFrames(2);
    EXPECT_EQ(f.rt.GetScene().Name(), "Freeplay Field") << "free play ended with targets still to come";

    f.Strike(f.freeplay->enabledObjects[2]->Get<game::Vehicle>());  // nothing left to switch on
    EXPECT_EQ(f.carrier->MoneyEarned, 3 * (350 / 5));
    EXPECT_EQ(f.carrier->btr82, 3);
    ASSERT_TRUE(game_test::WaitForScene(f.rt, "Menu")) << "the empty pool did not end free play";
    ASSERT_EQ(DataCarrier::GetInstance(), f.carrier) << "the menu's own carrier replaced the live one";
    EXPECT_TRUE(f.carrier->isFreeplay);
    EXPECT_EQ(f.carrier->MoneyEarned, 210) << "the results changed on the way to the menu";
}

TEST(FreeplayTest, TheRecountPaysAFifthOfEachKillAndTheSameTotalHoweverManyStrikesFollow) {
    Field f;
    game::Vehicle* t72 = f.AddVehicle("T-72", 500, 150);
    game::Vehicle* bmp = f.AddVehicle("BMP-2", 499, 150);
    game::Vehicle* odd = f.AddVehicle("Wreck Shell", 800);  // not a vehicle type: a kill worth nothing
    game::Soldier* rifleman = f.AddSoldier(200);
    game::StationarySoldier* sniper = f.AddStationary(200, true);
    game::StationarySoldier* sentry = f.AddStationary(7, false);
    f.AddSoldier(200);  // stays alive: not a remaining target in free play
    f.Start();
    EXPECT_EQ(f.freeplay->remaining, 3);
    EXPECT_EQ(f.carrier->MoneyEarned, 0);

    f.Strike(t72);
    EXPECT_EQ(f.carrier->t72, 1);
    EXPECT_EQ(f.carrier->t72Earned, 100);
    EXPECT_EQ(f.carrier->MoneyEarned, 100);
    EXPECT_TRUE(f.carrier->hasStats);
    for (int strike = 0; strike < 3; ++strike) {
        f.freeplay->ResetEnemyStatus();
        EXPECT_EQ(f.carrier->t72Earned, 100) << "a later recount paid the kill again";
        EXPECT_EQ(f.carrier->MoneyEarned, 100);
        EXPECT_EQ(f.carrier->t72, 1);
    }

    f.Strike(bmp, 40);  // damaged: counted, paid nothing
    EXPECT_EQ(f.freeplay->damaged, 1);
    EXPECT_EQ(f.freeplay->remaining, 2);
    EXPECT_EQ(f.carrier->bmp2Earned, 0);
    EXPECT_EQ(f.carrier->MoneyEarned, 100);

    f.Strike(bmp);
    f.Strike(odd);
    rifleman->StartDeath();  // a dying free-play soldier recounts on his own
    EXPECT_EQ(f.carrier->infantry, 1);
    EXPECT_EQ(f.carrier->infantryEarned, 40);
    sniper->StartDeath();
    sentry->StartDeath();
    f.freeplay->ResetEnemyStatus();

    EXPECT_EQ(f.freeplay->killed, 6);
    EXPECT_EQ(f.freeplay->damaged, 0);
    EXPECT_EQ(f.freeplay->remaining, 0);
    EXPECT_EQ(f.carrier->bmp2, 1);
    EXPECT_EQ(f.carrier->bmp2Earned, 99) << "499 / 5 truncates to 99";
    EXPECT_EQ(f.carrier->sniper, 1);
    EXPECT_EQ(f.carrier->sniperEarned, 40);
    EXPECT_EQ(f.carrier->infantry, 2);
    EXPECT_EQ(f.carrier->infantryEarned, 40 + 1);
    EXPECT_EQ(f.carrier->MoneyEarned, 100 + 99 + 40 + 40 + 1);
}

TEST(FreeplayTest, DroneTypesPickTheirTemplateAndLaunchPointAndTheLaunchHasNoLimit) {
    Field f;
    for (int k = 0; k < 5; ++k)
        f.AddVehicle("VAB", 300);
    f.Start();
    struct Case {
        const char* type;
        const char* templateName;
        const char* spawn;
        bool Freeplay::*flag;
    };
    const Case cases[] = {
        {"LANCET", "Lancet", "Lancet Launch Point", &Freeplay::currentlyLancet},
        {"SWITCHBLADE", "Switchblade", "Lancet Launch Point", &Freeplay::currentlySwitchblade},
        {"LAUNCHER", "Launcher Drone", "Launch Point", &Freeplay::currentlyLauncher},
        {"KAMIKAZE", "Kamikaze Drone", "Launch Point", &Freeplay::currentlyKamikaze},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        f.freeplay->SetDroneType(c.type);
        EXPECT_EQ(f.freeplay->drone, c.templateName);
        ASSERT_TRUE(f.freeplay->droneSpawn);
        EXPECT_EQ(f.freeplay->droneSpawn->Name(), c.spawn);
        for (bool Freeplay::*flag : {&Freeplay::currentlyKamikaze, &Freeplay::currentlyLauncher,
                                     &Freeplay::currentlySwitchblade, &Freeplay::currentlyLancet})
            EXPECT_EQ(f.freeplay->*flag, flag == c.flag);
    }

    for (int launch = 1; launch <= 4; ++launch) {
        f.freeplay->LaunchDrone();
        auto drones = f.rt.GetScene().FindComponents<game::DroneScript>(true);
        ASSERT_EQ(drones.size(), static_cast<size_t>(launch)) << "free play limited the launches";
        EXPECT_EQ(drones.back()->callsign ? drones.back()->callsign->text : "<no label>", "KESTREL");
    }
    EXPECT_FALSE(f.freeplay->mainCamera->ActiveSelf());
}

}  // namespace
}  // namespace freeplaytest
