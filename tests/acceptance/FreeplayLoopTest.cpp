// Free play as a player meets it, headless on the shipped "Freeplay 1" and driven by taps on the real
// widgets: FREE PLAY in the main menu shows the map and its targets, PLAY opens the scene, and drones
// dropped onto the switched-on targets kill them until the pool is empty and the game goes back to the
// menu, whose "FREEPLAY" debrief pays exactly a fifth of every kill's reward.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/shared/VehicleTypes.h"
#include "Scripts/targets/Soldier.h"
#include "Scripts/targets/StationarySoldier.h"
#include "Scripts/targets/Vehicle.h"
#include "engine/input/InputSystem.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/ui/TextLabel.h"
#include "tests/acceptance/GameSession.h"
#include "tests/support/GameRuntime.h"

namespace acceptance {
namespace {

using engine::Vec3;

void Frames(GameSession& game, int n) {
    for (int i = 0; i < n; ++i)
        game.Runtime().Frame(1.0f / 60.0f);
}

void Tap(GameSession& game, const std::string& path) {
    ASSERT_TRUE(game.Scene().Find(path)) << "no widget " << path << " in " << game.Scene().Name();
    engine::input::InputEvent e;
    e.kind = engine::input::InputEventKind::TapWidget;
    e.text = path;
    engine::input::InputSystem::Of(game.Runtime())->Inject(e);
    Frames(game, 3);
}

bool Dead(engine::SceneObject& t) {
    if (auto* v = t.Get<game::Vehicle>()) return v->isDead;
    if (auto* s = t.Get<game::StationarySoldier>()) return s->isDead;
    if (auto* s = t.Get<game::Soldier>()) return s->isDead;
    return false;
}

// What free play owes for the scene as it stands: a fifth of each kill's reward, rounded down per target.
int FifthOfKills(const game::Freeplay& freeplay) {
    int sum = 0;
    for (const auto& h : freeplay.vehicles) {
        engine::SceneObject* t = h.Get();
        if (!t || !Dead(*t)) continue;
        if (auto* v = t->Get<game::Vehicle>(); v && game::IsVehicleTypeName(v->Name))
            sum += v->moneyEarnedOnKill / 5;
        if (auto* s = t->Get<game::StationarySoldier>()) sum += s->rewardAmount / 5;
        if (auto* s = t->Get<game::Soldier>()) sum += s->rewardAmount / 5;
    }
    return sum;
}

Vec3 AimPoint(engine::SceneObject& target) {
    if (target.Get<game::Vehicle>()) {
        if (engine::SceneObject* turret = target.Find("Turret")) return turret->Position() + Vec3(0, 0.4f, 0);
        // No turret (the M113): onto the engine, not the gun shield, which only loses its hood.
        if (engine::SceneObject* engine = target.Find("Engine Access Hatch"))
            return engine->Position() + Vec3(0, 0.4f, 0);
        return target.Position() + Vec3(0, 2.5f, 0);
    }
    return target.Position() + Vec3(1.0f, 0, 0);  // the ground beside him
}

TEST(FreeplayLoop, FreePlayFromTheMenuStrikesUntilThePoolIsEmptyAndTheDebriefPaysAFifth) {
    GameSession game(FreshDataDir());
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.Load("Menu"));
    Frames(game, 5);
    if (auto* note = game.Scene().Find("/Menu Canvas/Apology"); note && note->ActiveInHierarchy())
        Tap(game, "/Menu Canvas/Apology/OK");
    auto* store = engine::Preferences(game.Runtime());
    ASSERT_TRUE(store);
    const int startMoney = store->GetInt("Money");
    // Acro, as a player picks it in the settings: the nose-first drops below stay nose-first.
    store->SetInt("FlightMode", 1);

    // FREE PLAY shows the map first; the arrow turns to the targets and back.
    Tap(game, "/Menu Canvas/Main Menu/Free Play Button");
    ASSERT_TRUE(game.Scene().Find("/Menu Canvas/Free Play")->ActiveInHierarchy())
        << "FREE PLAY opened nothing";
    EXPECT_TRUE(game.Scene().Find("/Menu Canvas/Free Play/Map Page")->ActiveInHierarchy());
    EXPECT_FALSE(game.Scene().Find("/Menu Canvas/Free Play/Targets Page")->ActiveInHierarchy());
    Tap(game, "/Menu Canvas/Free Play/Next");
    EXPECT_FALSE(game.Scene().Find("/Menu Canvas/Free Play/Map Page")->ActiveInHierarchy());
    EXPECT_TRUE(game.Scene().Find("/Menu Canvas/Free Play/Targets Page")->ActiveInHierarchy());
    Tap(game, "/Menu Canvas/Free Play/Play");
    ASSERT_TRUE(game_test::WaitForScene(game.Runtime(), "Freeplay 1", 60)) << "PLAY did not open free play";
    Frames(game, 5);

    auto* freeplay = game.Scene().FindComponent<game::Freeplay>();
    ASSERT_TRUE(freeplay);
    ASSERT_GE(freeplay->vehicles.size(), 25u);
    EXPECT_EQ(freeplay->enabledObjects.size(), 5u);
    int owed = 0;
    int strikes = 0;
    std::map<engine::SceneObject*, int> tries;  // a target three drones could not kill is left for later
    // Strike the first living target that is switched on (one that six drones could not finish is left
    // for later). The scene never stalls: only a dying vehicle draws again, and it holds few enough
    // soldiers in its pool that a living vehicle is always out while the pool holds targets.
    while (game.Scene().Name() == "Freeplay 1") {
        ASSERT_LT(strikes, 80) << "the pool never emptied";
        engine::SceneObject* target = nullptr;
        for (const auto& h : freeplay->enabledObjects)
            if (h && !Dead(*h) && tries[h.Get()] < 6) {
                target = h.Get();
                break;
            }
        if (!target) {
            // The last kill emptied the pool: free play is loading the menu in the background, which
            // takes as many frames as the machine needs.
            if (freeplay->allVehicles.empty()) {
                owed = FifthOfKills(*freeplay);
                break;
            }
            std::string survivors;
            for (const auto& h : freeplay->enabledObjects)
                if (h && !Dead(*h)) survivors += " " + h->Name();
            FAIL() << "free play stalled with " << freeplay->allVehicles.size()
                   << " targets in the pool; left standing after six drones:" << survivors;
        }
        if (auto* back = game.Scene().Find("/Observation Drone/HUD/Choose Drone Button");
            back && back->ActiveInHierarchy())
            Tap(game, "/Observation Drone/HUD/Choose Drone Button");
        Tap(game, "/Main Camera/Overview HUD/Launch Button");
        auto* drone = game.Scene().FindComponent<game::DroneScript>();
        if (!drone) {
            // A drone that touches a vehicle goes off at once, so a target driving past the pad can take it
            // the moment it is launched; the first launch, with every target at its start, must fly.
            ASSERT_GT(strikes, 0) << "LAUNCH put no drone in the air";
            ++strikes;
            continue;
        }
        drone->Object().SetPosition(AimPoint(*target) + Vec3(0, 9, 0));
        drone->Object().SetRotation(engine::QuatFromEuler(Vec3(90, 0, 0)));
        engine::input::InputEvent e;
        e.kind = engine::input::InputEventKind::ScriptedJoystick;
        e.text = drone->throttle_yaw_joystick->Object().Path();
        e.value = engine::Vec2(0, -2.0f / 15.0f);
        engine::input::InputSystem::Of(game.Runtime())->Inject(e);
        engine::Handle<engine::SceneObject> flying = drone->Object().Self();
        const double end = game.Runtime().time.time + 6;
        engine::Handle<engine::SceneObject> aimed = target->Self();
        while (flying && game.Runtime().time.time < end && game.Scene().Name() == "Freeplay 1") {
            // Steered over the target as it falls: the patrols keep driving.
            if (aimed) {
                const Vec3 over = AimPoint(*aimed);
                flying->SetPosition(Vec3(over.x, flying->Position().y, over.z));
            }
            owed = FifthOfKills(*freeplay);
            Frames(game, 1);
        }
        if (game.Scene().Name() == "Freeplay 1") owed = FifthOfKills(*freeplay);
        ASSERT_FALSE(flying && game.Scene().Name() == "Freeplay 1")
            << "the drone never reached " << target->Name();
        ++strikes;
        ++tries[target];
        for (int k = 0; k < 30 && game.Scene().Name() == "Freeplay 1"; ++k) {
            owed = FifthOfKills(*freeplay);
            Frames(game, 1);
        }
    }
    ASSERT_TRUE(game_test::WaitForScene(game.Runtime(), "Menu", 60))
        << "the empty pool did not lead to the menu";
    Frames(game, 10);

    auto* carrier = game::DataCarrier::GetInstance();
    ASSERT_TRUE(carrier);
    EXPECT_EQ(carrier->missionStatus, "FREEPLAY");
    EXPECT_GT(owed, 0);
    EXPECT_EQ(carrier->MoneyEarned, owed) << "free play does not pay exactly a fifth of its kills";
    engine::SceneObject* debrief = game.Scene().Find("/Menu Canvas/Debrief");
    ASSERT_TRUE(debrief && debrief->ActiveInHierarchy()) << "no debrief after free play";
    engine::SceneObject* status = game.Scene().Find("/Menu Canvas/Debrief/Status");
    ASSERT_TRUE(status && status->Get<engine::ui::TextLabel>());
    EXPECT_EQ(status->Get<engine::ui::TextLabel>()->text, "FREEPLAY");
    auto* total = game.Scene().Find("/Menu Canvas/Debrief/Total")->Get<engine::ui::TextLabel>();
    EXPECT_EQ(total->text, std::to_string(owed));
    Tap(game, "/Menu Canvas/Debrief/Collect");
    EXPECT_EQ(store->GetInt("Money"), startMoney + owed);
}

}  // namespace
}  // namespace acceptance
