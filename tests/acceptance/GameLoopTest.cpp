// The first game loop a player plays, headless against a real data directory and driven by taps on the
// real widgets: a fresh start in the menu, a change of settings, mission 1 of "Mission Field", a drone for
// every target, the debrief and the payout, and then a restart of the game that must remember it all.
#include <functional>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/menu/ProgressStore.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/targets/StationarySoldier.h"
#include "Scripts/targets/Vehicle.h"
#include "engine/input/InputSystem.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel.h"
#include "tests/acceptance/GameSession.h"
#include "tests/support/GameRuntime.h"

namespace acceptance {
namespace {

using engine::Vec3;

class Player {
public:
    explicit Player(GameSession& game) : game_(game) {}

    engine::Runtime& Rt() { return game_.Runtime(); }
    engine::Scene& Scene() { return game_.Scene(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Rt().Frame(1.0f / 60.0f);
    }
    // A finger tap at the widget's centre, as the input timeline's "tapWidget" does.
    void Tap(const std::string& path) {
        // "Widget#n" taps option n of an open drop-down.
        ASSERT_TRUE(Scene().Find(path.substr(0, path.find('#'))))
            << "no widget " << path << " in " << Scene().Name();
        engine::input::InputEvent e;
        e.kind = engine::input::InputEventKind::TapWidget;
        e.text = path;
        engine::input::InputSystem::Of(Rt())->Inject(e);
        Frames(3);
    }
    void Stick(const std::string& path, engine::Vec2 value) {
        engine::input::InputEvent e;
        e.kind = engine::input::InputEventKind::ScriptedJoystick;
        e.text = path;
        e.value = value;
        engine::input::InputSystem::Of(Rt())->Inject(e);
    }
    // Runs frames until `done` holds or `seconds` of game time pass (for what the game itself does in
    // its own time: a drone's fall, a countdown).
    bool Until(const std::function<bool()>& done, double seconds) {
        double end = Rt().time.time + seconds;
        while (!done()) {
            if (Rt().time.time > end) return false;
            Frames(1);
        }
        return true;
    }
    // A scene change: a background load reads its files on a worker thread, so this waits on the load
    // itself with a deadline in real time, not for a number of frames.
    bool InScene(const std::string& name) { return game_test::WaitForScene(Rt(), name, 60); }

private:
    GameSession& game_;
};

// Where a nose-down drop lands a kill on each target of the first mission: the MT-LB's turret holds its
// small ammunition, the BTR-80's turret its main ammunition; a rifleman dies in the blast beside him.
Vec3 AimPoint(engine::SceneObject& target) {
    if (target.Get<game::Vehicle>()) {
        if (engine::SceneObject* turret = target.Find("Turret")) return turret->Position() + Vec3(0, 0.4f, 0);
        return target.Position() + Vec3(0, 2.5f, 0);
    }
    return target.Position() + Vec3(1.0f, 0, 0);
}

bool Destroyed(engine::SceneObject& target) {
    if (auto* v = target.Get<game::Vehicle>()) return v->isDead;
    if (auto* s = target.Get<game::StationarySoldier>()) return s->isDead;
    return false;
}

TEST(GameLoop, FreshStartToMissionWinToPayoutSurvivesARestart) {
    const std::string data = FreshDataDir();
    int reward = 0;
    {
        GameSession game(data);
        ASSERT_TRUE(game.Started());
        Player p(game);
        ASSERT_TRUE(game.Load("Menu"));
        p.Frames(5);
        auto* store = engine::Preferences(game.Runtime());
        ASSERT_TRUE(store);
        const int startMoney = store->GetInt("Money");
        EXPECT_GT(startMoney, 0) << "a fresh start should give the starting balance";

        // First start: the welcome note, then settings (Acro, which a later restart must remember).
        if (auto* apology = game.Scene().Find("/Menu Canvas/Apology");
            apology && apology->ActiveInHierarchy())
            p.Tap("/Menu Canvas/Apology/OK");
        p.Tap("/Menu Canvas/Main Menu/Settings Button");
        ASSERT_TRUE(game.Scene().Find("/Settings Panel/Panel")->ActiveInHierarchy())
            << "SETTINGS opened nothing";
        p.Tap("/Settings Panel/Panel/Window/Flight Mode");
        p.Tap("/Settings Panel/Panel/Window/Flight Mode#1");
        p.Tap("/Settings Panel/Panel/Window/Close");
        EXPECT_EQ(store->GetInt("FlightMode", -1), 1);

        // Missions -> Mission Field -> mission 1 -> PLAY.
        p.Tap("/Menu Canvas/Main Menu/Missions Button");
        p.Tap("/Menu Canvas/Missions/Kamikaze Group/Field Card");
        p.Tap("/Menu Canvas/Missions/Field Screen/Mission 1");
        p.Tap("/Menu Canvas/Missions/Field Screen/Play");
        ASSERT_TRUE(p.InScene("Mission Field")) << "PLAY did not open the mission";
        p.Frames(5);

        auto* mission = game.Scene().FindComponent<game::MissionScript>();
        ASSERT_TRUE(mission);
        std::vector<engine::Handle<engine::SceneObject>> targets = mission->vehicles;
        ASSERT_FALSE(targets.empty());
        for (auto& t : targets)
            if (auto* v = t ? t->Get<game::Vehicle>() : nullptr) reward += v->moneyEarnedOnKill;

        // One drone per target: launch from the overview, let it drop nose-first onto the target, and
        // go back to the overview from the observation drone.
        for (auto& target : targets) {
            ASSERT_TRUE(target);
            if (Destroyed(*target)) continue;  // taken out by an earlier blast
            p.Tap(game.Scene().Find("/Main Camera/Overview HUD/Launch Button")
                      ? "/Main Camera/Overview HUD/Launch Button"
                      : "/Main Camera/Overview HUD/Launch");
            auto* drone = game.Scene().FindComponent<game::DroneScript>();
            ASSERT_TRUE(drone) << "LAUNCH put no drone in the air";
            EXPECT_EQ(drone->flightModeIndex, 1) << "the stored flight mode did not reach the drone";
            drone->Object().SetPosition(AimPoint(*target) + Vec3(0, 9, 0));
            drone->Object().SetRotation(engine::QuatFromEuler(Vec3(90, 0, 0)));
            // Throttle just below idle so the motors push neither way: the drone falls straight.
            p.Stick(drone->throttle_yaw_joystick->Object().Path(), engine::Vec2(0, -2.0f / 15.0f));
            engine::Handle<engine::SceneObject> flying = drone->Object().Self();
            ASSERT_TRUE(p.Until([&] { return !flying; }, 6)) << "the drone never reached " << target->Name();
            p.Frames(30);
            EXPECT_TRUE(Destroyed(*target)) << target->Name() << " survived a direct hit";
            if (game.Scene().Name() != "Mission Field") break;
            if (auto* back = game.Scene().Find("/Observation Drone/HUD/Choose Drone Button");
                back && back->ActiveInHierarchy())
                p.Tap("/Observation Drone/HUD/Choose Drone Button");
        }

        // The mission ends, counts down and returns to the menu with the debrief.
        ASSERT_TRUE(p.InScene("Menu")) << "winning the mission did not lead back to the menu";
        p.Frames(10);
        auto* carrier = game::DataCarrier::GetInstance();
        ASSERT_TRUE(carrier);
        EXPECT_EQ(carrier->missionStatus, "SUCCESS");
        engine::SceneObject* debrief = game.Scene().Find("/Menu Canvas/Debrief");
        ASSERT_TRUE(debrief && debrief->ActiveInHierarchy()) << "no debrief after the mission";
        const int earned = carrier->MoneyEarned;
        EXPECT_GE(earned, reward) << "the debrief pays less than the vehicles' kill rewards";
        p.Tap("/Menu Canvas/Debrief/Collect");
        EXPECT_EQ(store->GetInt("Money"), startMoney + earned);
        reward = startMoney + earned;
        store->Flush();
    }

    // A restart: a new game on the same data directory.
    GameSession again(data);
    ASSERT_TRUE(again.Started());
    Player p(again);
    ASSERT_TRUE(again.Load("Menu"));
    p.Frames(5);
    auto* store = engine::Preferences(again.Runtime());
    EXPECT_EQ(store->GetInt("Money"), reward) << "the collected money was not kept";
    EXPECT_EQ(store->GetInt("FlightMode", -1), 1) << "the flight mode was not kept";
    EXPECT_FALSE(again.Scene().Find("/Menu Canvas/Debrief")->ActiveInHierarchy()) << "the debrief paid twice";
    p.Tap("/Menu Canvas/Main Menu/Missions Button");
    p.Tap("/Menu Canvas/Missions/Kamikaze Group/Field Card");
    EXPECT_FALSE(again.Scene().Find("/Menu Canvas/Missions/Field Screen/Lock 2")->ActiveInHierarchy())
        << "mission 2 is still locked after winning mission 1";
    EXPECT_TRUE(again.Scene().Find("/Menu Canvas/Missions/Field Screen/Lock 3")->ActiveInHierarchy())
        << "mission 3 unlocked without being earned";
}

TEST(GameLoop, TheTrainingRangeOpensFromTheMenuAndItsMenuButtonComesBack) {
    GameSession game(FreshDataDir());
    ASSERT_TRUE(game.Started());
    Player p(game);
    ASSERT_TRUE(game.Load("Menu"));
    p.Frames(5);
    if (auto* apology = game.Scene().Find("/Menu Canvas/Apology"); apology && apology->ActiveInHierarchy())
        p.Tap("/Menu Canvas/Apology/OK");
    p.Tap("/Menu Canvas/Main Menu/Training Button");
    ASSERT_TRUE(p.InScene("Training Range")) << "TRAINING RANGE did not open the range";
    p.Frames(5);
    engine::SceneObject* drone = game.Scene().Find("/Drones/Drone 1");
    ASSERT_TRUE(drone && drone->ActiveInHierarchy()) << "no drone ready on the pad";
    p.Tap("/Drones/Drone 1/HUD/Menu Button");
    EXPECT_TRUE(p.InScene("Menu")) << "the drone's MENU button did not lead back to the menu";
}

}  // namespace
}  // namespace acceptance
