// The first game loop a player plays, headless against a real data directory and driven by taps on the
// real widgets: a fresh start in the menu, a change of settings, mission 1 of "Mission Field", a drone for
// every target, the debrief and the payout, and then a restart of the game that must remember it all.
// Practice on the training range first must change none of it.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/menu/ProgressStore.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/targets/Soldier.h"
#include "Scripts/targets/StationarySoldier.h"
#include "Scripts/targets/Vehicle.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavAgent.h"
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

// On a first start: closes the welcome note and sets the flight mode to Acro in the settings, where the
// drones' nose-first drops below stay nose-first.
void CloseWelcomeAndChooseAcro(GameSession& game, Player& p) {
    if (auto* apology = game.Scene().Find("/Menu Canvas/Apology"); apology && apology->ActiveInHierarchy())
        p.Tap("/Menu Canvas/Apology/OK");
    p.Tap("/Menu Canvas/Main Menu/Settings Button");
    ASSERT_TRUE(game.Scene().Find("/Settings Panel/Panel")->ActiveInHierarchy()) << "SETTINGS opened nothing";
    p.Tap("/Settings Panel/Panel/Window/Flight Mode");
    p.Tap("/Settings Panel/Panel/Window/Flight Mode#1");
    p.Tap("/Settings Panel/Panel/Window/Close");
    EXPECT_EQ(engine::Preferences(game.Runtime())->GetInt("FlightMode", -1), 1);
}

// Plays mission 1 of "Mission Field" from the main menu with one drone per target, dropped nose-first onto
// it, and comes back to the menu's debrief. Returns what the debrief pays, after checking it is exactly
// every target's kill reward: each vehicle's and each soldier's. `flightMode` is the mode the drones must
// have taken from the settings.
int WinMissionFieldOne(GameSession& game, Player& p, int flightMode) {
    // Missions -> Mission Field -> mission 1 -> PLAY.
    p.Tap("/Menu Canvas/Main Menu/Missions Button");
    p.Tap("/Menu Canvas/Missions/Kamikaze Group/Field Card");
    p.Tap("/Menu Canvas/Missions/Field Screen/Mission 1");
    p.Tap("/Menu Canvas/Missions/Field Screen/Play");
    EXPECT_TRUE(p.InScene("Mission Field")) << "PLAY did not open the mission";
    if (game.Scene().Name() != "Mission Field") return -1;
    p.Frames(5);

    auto* mission = game.Scene().FindComponent<game::MissionScript>();
    EXPECT_TRUE(mission);
    if (!mission) return -1;
    std::vector<engine::Handle<engine::SceneObject>> targets = mission->vehicles;
    EXPECT_FALSE(targets.empty());
    int reward = 0;
    for (auto& t : targets) {
        if (auto* v = t ? t->Get<game::Vehicle>() : nullptr) reward += v->moneyEarnedOnKill;
        if (auto* s = t ? t->Get<game::StationarySoldier>() : nullptr) reward += s->rewardAmount;
    }

    // One drone per target: launch from the overview, let it drop nose-first onto the target, and
    // go back to the overview from the observation drone.
    for (auto& target : targets) {
        EXPECT_TRUE(target);
        if (!target) return -1;
        if (Destroyed(*target)) continue;  // taken out by an earlier blast
        p.Tap(game.Scene().Find("/Main Camera/Overview HUD/Launch Button")
                  ? "/Main Camera/Overview HUD/Launch Button"
                  : "/Main Camera/Overview HUD/Launch");
        auto* drone = game.Scene().FindComponent<game::DroneScript>();
        EXPECT_TRUE(drone) << "LAUNCH put no drone in the air";
        if (!drone) return -1;
        EXPECT_EQ(drone->flightModeIndex, flightMode) << "the stored flight mode did not reach the drone";
        drone->Object().SetPosition(AimPoint(*target) + Vec3(0, 9, 0));
        drone->Object().SetRotation(engine::QuatFromEuler(Vec3(90, 0, 0)));
        // Throttle just below idle so the motors push neither way: the drone falls straight.
        p.Stick(drone->throttle_yaw_joystick->Object().Path(), engine::Vec2(0, -2.0f / 15.0f));
        engine::Handle<engine::SceneObject> flying = drone->Object().Self();
        EXPECT_TRUE(p.Until([&] { return !flying; }, 6)) << "the drone never reached " << target->Name();
        p.Frames(30);
        EXPECT_TRUE(Destroyed(*target)) << target->Name() << " survived a direct hit";
        if (game.Scene().Name() != "Mission Field") break;
        if (auto* back = game.Scene().Find("/Observation Drone/HUD/Choose Drone Button");
            back && back->ActiveInHierarchy())
            p.Tap("/Observation Drone/HUD/Choose Drone Button");
    }

    // The mission ends, counts down and returns to the menu with the debrief.
    EXPECT_TRUE(p.Until([&] { return game.Scene().Name() != "Mission Field" || mission->menuStarted; }, 5))
        << "winning the mission did not end it";
    EXPECT_TRUE(p.InScene("Menu")) << "winning the mission did not lead back to the menu";
    if (game.Scene().Name() != "Menu") return -1;
    p.Frames(10);
    auto* carrier = game::DataCarrier::GetInstance();
    EXPECT_TRUE(carrier);
    if (!carrier) return -1;
    EXPECT_EQ(carrier->missionStatus, "SUCCESS");
    engine::SceneObject* debrief = game.Scene().Find("/Menu Canvas/Debrief");
    EXPECT_TRUE(debrief && debrief->ActiveInHierarchy()) << "no debrief after the mission";
    EXPECT_EQ(carrier->MoneyEarned, reward) << "the debrief does not pay exactly the targets' kill rewards";
    engine::SceneObject* totalObject = game.Scene().Find("/Menu Canvas/Debrief/Total");
    auto* total = totalObject ? totalObject->Get<engine::ui::TextLabel>() : nullptr;
    EXPECT_EQ(total ? total->text : "(no total label)", std::to_string(reward))
        << "the debrief shows another total than it pays";
    return carrier->MoneyEarned;
}

TEST(GameLoop, FreshStartToMissionWinToPayoutSurvivesARestart) {
    const std::string data = FreshDataDir();
    int balance = 0;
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
        CloseWelcomeAndChooseAcro(game, p);
        if (HasFatalFailure()) return;

        const int earned = WinMissionFieldOne(game, p, 1);
        ASSERT_GE(earned, 0) << "mission 1 was not won";
        p.Tap("/Menu Canvas/Debrief/Collect");
        EXPECT_EQ(store->GetInt("Money"), startMoney + earned);
        balance = startMoney + earned;
        store->Flush();
    }

    // A restart: a new game on the same data directory.
    GameSession again(data);
    ASSERT_TRUE(again.Started());
    Player p(again);
    ASSERT_TRUE(again.Load("Menu"));
    p.Frames(5);
    auto* store = engine::Preferences(again.Runtime());
    EXPECT_EQ(store->GetInt("Money"), balance) << "the collected money was not kept";
    EXPECT_EQ(store->GetInt("FlightMode", -1), 1) << "the flight mode was not kept";
    EXPECT_FALSE(again.Scene().Find("/Menu Canvas/Debrief")->ActiveInHierarchy()) << "the debrief paid twice";
    p.Tap("/Menu Canvas/Main Menu/Missions Button");
    p.Tap("/Menu Canvas/Missions/Kamikaze Group/Field Card");
    EXPECT_FALSE(again.Scene().Find("/Menu Canvas/Missions/Field Screen/Lock 2")->ActiveInHierarchy())
        << "mission 2 is still locked after winning mission 1";
    EXPECT_TRUE(again.Scene().Find("/Menu Canvas/Missions/Field Screen/Lock 3")->ActiveInHierarchy())
        << "mission 3 unlocked without being earned";
}

// Practice first: every soldier on the range killed by a drone, each kill announced on the drone display's
// feed, then back to the menu. The range pays nothing and leaves nothing in the carrier, so mission 1
// afterwards pays exactly its own targets and the balance grows by exactly that.
TEST(GameLoop, TheTrainingRangePaysNothingAndLeavesNothingForTheNextDebrief) {
    GameSession game(FreshDataDir());
    ASSERT_TRUE(game.Started());
    Player p(game);
    ASSERT_TRUE(game.Load("Menu"));
    p.Frames(5);
    auto* store = engine::Preferences(game.Runtime());
    ASSERT_TRUE(store);
    const int startMoney = store->GetInt("Money");
    CloseWelcomeAndChooseAcro(game, p);
    if (HasFatalFailure()) return;
    p.Tap("/Menu Canvas/Main Menu/Training Button");
    ASSERT_TRUE(p.InScene("Training Range")) << "TRAINING RANGE did not open the range";
    p.Frames(5);

    engine::SceneObject* squad = game.Scene().Find("/Soldiers");
    ASSERT_TRUE(squad);
    auto dead = [](engine::SceneObject& o) {
        if (auto* s = o.Get<game::Soldier>()) return s->isDead;
        if (auto* s = o.Get<game::StationarySoldier>()) return s->isDead;
        return false;
    };
    std::vector<engine::Handle<engine::SceneObject>> soldiers;
    for (size_t i = 0; i < squad->ChildCount(); ++i)
        if (squad->Child(i)->Get<game::Soldier>() || squad->Child(i)->Get<game::StationarySoldier>())
            soldiers.push_back(squad->Child(i)->Self());
    ASSERT_EQ(soldiers.size(), 5u) << "the range should hold five soldiers";
    auto* roster = game.Scene().FindComponent<game::DroneController>();
    ASSERT_TRUE(roster && roster->killFeed);

    // One pre-placed drone per soldier, dropped nose-first beside him; a walker is met where he will be
    // when the drone comes down.
    auto deadCount = [&] {
        int n = 0;
        for (auto& s : soldiers)
            n += s && dead(*s) ? 1 : 0;
        return n;
    };
    bool first = true;
    for (auto& soldier : soldiers) {
        ASSERT_TRUE(soldier);
        if (dead(*soldier)) continue;  // taken out by an earlier blast
        const int deadBefore = deadCount();
        if (!first) p.Tap("/Observation Drone/HUD/Next Drone Button");
        first = false;
        auto* drone = game.Scene().FindComponent<game::DroneScript>();
        ASSERT_TRUE(drone) << "no drone ready on the pad";
        // From this height the drone meets the ground above its warhead's arming speed; it comes down
        // beside him, not onto his body.
        const float height = 9, fall = std::sqrt(2 * height / 9.81f);
        Vec3 at = soldier->Position() + Vec3(0, 0, 1.0f);
        if (auto* walker = soldier->Get<game::Soldier>(); walker && walker->agent)
            at += walker->agent->Velocity() * fall;
        drone->Object().SetPosition(at + Vec3(0, height, 0));
        drone->Object().SetRotation(engine::QuatFromEuler(Vec3(90, 0, 0)));
        p.Stick(drone->throttle_yaw_joystick->Object().Path(), engine::Vec2(0, -2.0f / 15.0f));
        engine::Handle<engine::SceneObject> flying = drone->Object().Self();
        ASSERT_TRUE(p.Until([&] { return !flying; }, 6)) << "the drone never reached " << soldier->Name();
        p.Frames(30);
        ASSERT_TRUE(dead(*soldier)) << soldier->Name() << " survived a blast beside him";
        // Every soldier this drone killed is announced, once; the feed was cleared when the drone went up.
        std::vector<std::string> lines;
        for (auto& line : roster->killFeed->spawnedLines)
            if (auto* label = line ? line->Get<engine::ui::TextLabel>() : nullptr)
                lines.push_back(label->text);
        EXPECT_EQ(lines, std::vector<std::string>(static_cast<size_t>(deadCount() - deadBefore),
                                                  "SOLDIER ELIMINATED"))
            << "the kills of the drone that got " << soldier->Name() << " were not announced one line each";
    }

    // Back to the menu from the observation drone: no debrief, no money, nothing kept for later.
    p.Tap("/Observation Drone/HUD/Menu Button");
    ASSERT_TRUE(p.InScene("Menu")) << "the observation drone's MENU button did not lead back to the menu";
    p.Frames(10);
    EXPECT_FALSE(game.Scene().Find("/Menu Canvas/Debrief")->ActiveInHierarchy()) << "the range has a debrief";
    EXPECT_EQ(store->GetInt("Money"), startMoney) << "the range paid";
    auto* carrier = game::DataCarrier::GetInstance();
    ASSERT_TRUE(carrier);
    EXPECT_EQ(carrier->MoneyEarned, 0) << "the range left money in the carrier for the next debrief";
    EXPECT_EQ(carrier->infantryEarned + carrier->sniperEarned, 0);
    EXPECT_FALSE(carrier->hasStats);
    EXPECT_FALSE(carrier->isFreeplay) << "the range's results were taken for free play's";

    const int earned = WinMissionFieldOne(game, p, 1);
    ASSERT_GE(earned, 0) << "mission 1 was not won";
    EXPECT_EQ(earned, 1500) << "mission 1 of Mission Field pays 1500 for its targets";
    p.Tap("/Menu Canvas/Debrief/Collect");
    EXPECT_EQ(store->GetInt("Money"), startMoney + earned)
        << "the balance grew by another sum than the debrief";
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
