// A dropper mission played from the menu with taps and the bomber's own stick: "Dropper Field" mission 1,
// the two riflemen pairs in the trench taken out by two VOG-25s and the BMP-2 by a third through its open
// hatch, then the end screen, the menu's debrief paying exactly the targets' rewards, and the collect.
#include <algorithm>
#include <functional>
#include <string>

#include "Scripts/drones/DropperDrone.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DropperMissionScript.h"
#include "Scripts/targets/BombedVehicle.h"
#include "Scripts/targets/StationarySoldier.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/ui/TextLabel.h"
#include "tests/acceptance/GameSession.h"
#include "tests/support/GameRuntime.h"

namespace acceptance {
namespace {

using engine::SceneObject;
using engine::Vec3;

// Plays the game through injected input and keeps no game state of its own. Tap runs frames
// itself, while Stick only queues a value that takes effect in the frames run afterwards. It
// refers to the session without owning it, so the session must outlive it.
class Bombardier {
public:
    explicit Bombardier(GameSession& game) : game_(game) {}
    engine::Runtime& Rt() { return game_.Runtime(); }
    engine::Scene& Scene() { return game_.Scene(); }
    // Advances the game by fixed steps of 1/60 s, so a run does not depend on the machine's speed.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Rt().Frame(1.0f / 60.0f);
    }
    void Tap(const std::string& path) {
        // A failure here leaves only Tap, not the test that called it.
        ASSERT_TRUE(Scene().Find(path)) << "no widget " << path << " in " << Scene().Name();
        engine::input::InputEvent e;
        e.kind = engine::input::InputEventKind::TapWidget;
        e.text = path;
        engine::input::InputSystem::Of(Rt())->Inject(e);
        // The tap is only queued by Inject; these frames let it be handled before the caller looks
        // at the result.
        Frames(3);
    }
    void Stick(const std::string& path, engine::Vec2 value) {
        engine::input::InputEvent e;
        e.kind = engine::input::InputEventKind::ScriptedJoystick;
        e.text = path;
        e.value = value;
        engine::input::InputSystem::Of(Rt())->Inject(e);
    }
    bool Until(const std::function<bool()>& done, double seconds) {
        // The limit is in game time, so a slow machine gets as many frames as a fast one.
        const double end = Rt().time.time + seconds;
        // The condition is tested before the deadline, so one that already holds returns true
        // without running a frame.
        while (!done()) {
            if (Rt().time.time > end) return false;
            Frames(1);
        }
        return true;
    }
    // Flies the bomber with its move stick, as a player would, until hook `hook` hangs still over `at`.
    bool HoverHookOver(game::DropperDrone& drone, int hook, Vec3 at) {
        const std::string stick = drone.throttle_joystick->Object().Path();
        // Aims with the hook, not the drone's centre, because the hooks hang at different places
        // and the load falls from its own.
        SceneObject* h = drone.DropSlot(hook)[0]->Parent();
        const bool ok = Until(
            [&] {
                // The push is the distance left minus a braking share of the speed. With dx 0.5
                // and v.x 0.25 the sideways stick gets 0.6 - 0.4 = 0.2, and at rest with dx 2 it
                // would be 2.4 and is clamped to 1. Both axes reach zero push at a speed of 0.75
                // times the distance, so the drone slows as it closes in.
                const Vec3 miss = at - h->Position();
                const Vec3 v = drone.rb->Velocity();
                const float dx = miss.x, dz = miss.z;
                // Height is ignored when aiming, but the speed test covers all three axes, so a
                // drone still climbing or sinking does not count as hovering.
                if (std::abs(dx) < 0.15f && std::abs(dz) < 0.15f && glm::length(v) < 0.05f) return true;
                // The sideways push is half the forward one, so the sideways stick works twice as hard.
                Stick(stick, engine::Vec2(std::clamp(1.2f * dx - 1.6f * v.x, -1.0f, 1.0f),
                                          std::clamp(0.6f * dz - 0.8f * v.z, -1.0f, 1.0f)));
                return false;
            },
            40);
        // Centres the stick on success and on timeout alike, so the last push does not carry on
        // into the drop.
        Stick(stick, engine::Vec2(0));
        Frames(2);
        return ok;
    }

private:
    GameSession& game_;
};

TEST(DropperMission, WonByDropsFromTheMenuAndCollectedInTheDebrief) {
    // Fresh data means no earlier progress, which the lock check at the end relies on.
    GameSession game(FreshDataDir());
    ASSERT_TRUE(game.Started());
    Bombardier p(game);
    ASSERT_TRUE(game.Load("Menu"));
    p.Frames(5);
    auto* store = engine::Preferences(game.Runtime());
    // Read before anything is earned, so the final balance can be compared as a difference.
    const int startMoney = store->GetInt("Money");
    // The apology panel may or may not be up; it is dismissed only when visible, since it is not
    // part of this test.
    if (auto* apology = game.Scene().Find("/Menu Canvas/Apology"); apology && apology->ActiveInHierarchy())
        p.Tap("/Menu Canvas/Apology/OK");
    p.Tap("/Menu Canvas/Main Menu/Missions Button");
    p.Tap("/Menu Canvas/Missions/Bomber Tab");
    p.Tap("/Menu Canvas/Missions/Bomber Group/Drop Field Card");
    p.Tap("/Menu Canvas/Missions/Drop Field Screen/Play");
    ASSERT_TRUE(game_test::WaitForScene(game.Runtime(), "Dropper Field", 60));
    p.Frames(5);

    auto* mission = game.Scene().FindComponent<game::DropperMissionScript>();
    ASSERT_TRUE(mission);
    ASSERT_EQ(mission->left, 4) << "mission 1: three riflemen and a BMP-2";
    // Rewards and positions are collected now, while all the targets are still alive and in place.
    int reward = 0;
    Vec3 riflemen[3];
    Vec3 hatch(0);
    int n = 0;
    for (auto& t : mission->vehicles) {
        if (auto* s = t->Get<game::StationarySoldier>()) {
            reward += s->rewardAmount;
            riflemen[n++] = t->Position();
        }
        if (auto* v = t->Get<game::BombedVehicle>()) {
            reward += v->deathReward;
            // The third aim is this child of the vehicle, not the vehicle's own position.
            hatch = t->Find("Grenade Collector")->Position();
        }
    }
    ASSERT_EQ(n, 3);

    p.Tap("/Main Camera/Briefing/Start Button");
    auto* drone = mission->drone->Get<game::DropperDrone>();
    ASSERT_TRUE(drone && drone->Object().ActiveInHierarchy());
    const std::string hud = drone->Object().Path() + "/HUD/";
    // The first two between riflemen 1 and 2 and on rifleman 3; the third into the hatch.
    const Vec3 aims[] = {(riflemen[0] + riflemen[1]) * 0.5f, riflemen[2], hatch};
    for (int hook = 0; hook < 3; ++hook) {
        ASSERT_TRUE(p.HoverHookOver(*drone, hook, aims[hook]))
            << "the bomber never hung still over aim " << hook;
        // Hooks count from 0 and the slot buttons from 1, so hook 0 is "Slot 1".
        p.Tap(hud + "Slot " + std::to_string(hook + 1));
        p.Tap(hud + "Drop Button");
        // The third hit ends the mission and may take the scene with it, so it is checked after
        // the loop.
        if (hook < 2) {
            const int left = mission->left;
            EXPECT_TRUE(p.Until([&] { return mission->left < left; }, 5))
                << "drop " << hook + 1 << " killed nobody";
        }
    }
    // The scene name is tested first because the mission object is gone once its scene is left;
    // the short circuit keeps the pointer from being read then.
    EXPECT_TRUE(p.Until([&] { return game.Scene().Name() != "Dropper Field" || mission->left == 0; }, 5));
    // The end state can be read only while the mission scene is still loaded; otherwise the
    // debrief checks below carry the proof.
    if (game.Scene().Name() == "Dropper Field") {
        EXPECT_EQ(mission->killed, 4);
        EXPECT_EQ(mission->nadesLeft, 2) << "two blasts; the hatch kill spends none";
        EXPECT_TRUE(mission->endScreen->ActiveSelf());
    }

    ASSERT_TRUE(game_test::WaitForScene(game.Runtime(), "Menu", 60))
        << "the mission did not return to the menu";
    p.Frames(10);
    // The mission's result crosses the scene change in this object, and the debrief figures are
    // compared with it.
    auto* carrier = game::DataCarrier::GetInstance();
    ASSERT_TRUE(carrier);
    EXPECT_EQ(carrier->missionStatus, "SUCCESS");
    EXPECT_TRUE(carrier->isDropMission);
    EXPECT_EQ(carrier->infantry, 3);
    EXPECT_EQ(carrier->bmp2, 1);
    // An exact match: no bonus and no deduction beyond the sum of the targets' rewards.
    EXPECT_EQ(carrier->MoneyEarned, reward);
    SceneObject* debrief = game.Scene().Find("/Menu Canvas/Debrief");
    ASSERT_TRUE(debrief && debrief->ActiveInHierarchy()) << "no debrief after the dropper mission";
    auto* total = game.Scene().Find("/Menu Canvas/Debrief/Total")->Get<engine::ui::TextLabel>();
    EXPECT_EQ(total->text, std::to_string(reward));
    p.Tap("/Menu Canvas/Debrief/Collect");
    // The balance is read after Collect and must have grown by the reward exactly once.
    EXPECT_EQ(store->GetInt("Money"), startMoney + reward);
    // Opens the mission card again by the same route as a player, so the lock is read from the
    // screen after the win.
    p.Tap("/Menu Canvas/Main Menu/Missions Button");
    p.Tap("/Menu Canvas/Missions/Bomber Tab");
    p.Tap("/Menu Canvas/Missions/Bomber Group/Drop Field Card");
    EXPECT_FALSE(game.Scene().Find("/Menu Canvas/Missions/Drop Field Screen/Lock 2")->ActiveInHierarchy())
        << "bomber mission 2 is still locked after winning mission 1";
}

}  // namespace
}  // namespace acceptance
