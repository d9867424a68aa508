// The player's tank: track torques by key, the turret's short way round and the gun's limits, the fire
// intervals of the main gun and the missile, the views and their zoom steps, the commander's mouse look,
// the recoil and shake of a shot and the exhaust that follows the load.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Scripts/shared/Angles.h"
#include "Scripts/targets/ATGM.h"
#include "Scripts/vehicles/Tank.h"
#include "engine/physics/Wheel.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "tests/vehicles/VehicleFixture.h"

namespace vehicles_test {
namespace {

// Supplies a tank wired by hand instead of one loaded from content. A test that has to set fields
// before the tank starts calls MakeTank and activates the hull itself; the others call Started.
// The three templates are added in the constructor because the tank refers to shells, missiles and
// sparks by name only.
class TankScene : public VehicleScene {
protected:
    TankScene() {
        // The mass matters to the shot test: an impulse of 100 N s on 10 kg gives the 10 m/s
        // expected there.
        rt.Content().AddTemplate("Test Shell", Json::parse(R"({"template": "Test Shell", "object": {
            "name": "Test Shell", "components": [
              {"type": "SphereShape", "radius": 0.05},
              {"type": "RigidBody", "mass": 10, "useGravity": false}]}})"));
        rt.Content().AddTemplate("Test Spark", Json::parse(R"({"template": "Test Spark", "object": {
            "name": "Test Spark"}})"));
        rt.Content().AddTemplate("Test Missile", Json::parse(R"({"template": "Test Missile", "object": {
            "name": "Test Missile", "components": [{"type": "ATGM"}]}})"));
    }

    // A 3 t hull held in the air without gravity (so nothing but the test moves it), three wheels a
    // side, a turret with a gun, both views and the shells and missiles above.
    game::Tank* MakeTank() {
        SceneObject* hull = scene().CreateObject("Tank");
        // The hull stays inactive until its wheels, turret and cameras are all wired, so the tank
        // does not start on half-filled fields. MakeTank returns it still inactive, and the caller
        // has to activate it.
        hull->SetActive(false);
        hull->SetPosition({0, 50, 0});
        hull->Add<BoxShape>()->size = {2.4f, 1, 5};
        body = hull->Add<RigidBody>();
        body->mass = 3000;
        body->useGravity = false;
        auto* tank = hull->Add<game::Tank>();
        // The sign of x picks the track: the three wheels at -1.1 go to the left list, the three
        // at 1.1 to the right.
        for (float x : {-1.1f, 1.1f})
            for (float z : {-1.8f, 0.0f, 1.8f}) {
                SceneObject* w = scene().CreateObject("Road Wheel", hull);
                w->SetLocalPosition({x, -0.2f, z});
                Wheel* wheel = w->Add<Wheel>();
                wheel->radius = 0.4f;
                (x < 0 ? tank->leftTrackWheels : tank->rightTrackWheels).push_back(HandleTo(wheel));
            }
        SceneObject* turret = scene().CreateObject("Turret", hull);
        SceneObject* barrel = scene().CreateObject("Gun", turret);
        SceneObject* exit = scene().CreateObject("Muzzle", barrel);
        // Turret and gun sit at the hull's origin, so the muzzle starts out at (0, 50, 4) in the
        // world, facing along z.
        exit->SetLocalPosition({0, 0, 4});
        tank->turret = turret->Self();
        tank->barrel = barrel->Self();
        tank->barrelExit = exit->Self();
        tank->bulletTemplate = "Test Shell";
        tank->missileTemplate = "Test Missile";
        tank->launchPoint = turret->Self();
        tank->ATGMTarget = scene().CreateObject("Target")->Self();
        SceneObject* commander = scene().CreateObject("Commander Camera", turret);
        commander->Add<render::Camera>();
        SceneObject* gunner = scene().CreateObject("Gunner Camera", barrel);
        gunner->Add<render::Camera>();
        // Just one view may be on at the start. The commander's is, which is why the camera field
        // below points to it as well.
        gunner->SetActive(false);
        tank->commanderCamera = commander->Self();
        tank->turretCamera = gunner->Self();
        tank->camera = commander->Self();
        return tank;
    }

    // The frame run here counts: the clock stands at 0.02 s and one step is already done when a
    // test takes over.
    game::Tank* Started() {
        game::Tank* t = MakeTank();
        t->Object().SetActive(true);
        rt.RunFrames(1);
        return t;
    }

    // Needs a list with at least one wheel, since the first one sets the value the others are
    // compared with. A mismatch is reported but does not stop the test, and the first wheel's
    // torque is still returned.
    static float Torque(const game::Tank::WheelList& side) {
        const float t = side[0]->motorTorque;
        for (const auto& w : side)
            EXPECT_EQ(w->motorTorque, t) << "the wheels of one track got different torques";
        return t;
    }

    // The closing frame lets the tank see the keys as up before the caller goes on.
    void Release(const std::vector<const char*>& keys) {
        for (const char* k : keys)
            Key(k, false);
        rt.RunFrames(1);
    }

    static double Time(Runtime& r) { return r.time.time; }

    // Set by MakeTank and null before it.
    RigidBody* body = nullptr;
};

// The rows show an order of precedence: S beats D, D beats A and A beats W. W, A and D together
// therefore give D's row, -1 and 1. One tank runs through all the rows, so each depends on the
// Release that ends the row before it; a key left down would change the next result.
TEST_F(TankScene, TrackTorquesFollowTheLastMatchingKeyRow) {
    struct Case {
        std::vector<const char*> keys;
        float left, right;  // in units of maxMotorTorque
    };
    const std::vector<Case> cases{
        {{}, 0, 0},      {{"W"}, 1, 1},        {{"A"}, 1, -1},       {{"W", "A"}, 1, -1},
        {{"D"}, -1, 1},  {{"W", "D"}, -1, 1},  {{"A", "D"}, -1, 1},  {{"W", "A", "D"}, -1, 1},
        {{"S"}, -1, -1}, {{"W", "S"}, -1, -1}, {{"A", "S"}, -1, -1}, {{"W", "A", "S", "D"}, -1, -1},
    };
    game::Tank* t = Started();
    // Changed after the start, so the torques come out right only if the tank reads the maximum
    // while running.
    t->maxMotorTorque = 150;
    for (const Case& c : cases) {
        std::string what;
        for (const char* k : c.keys) {
            Key(k, true);
            what += k;
        }
        rt.RunFrames(2);  // the input of one frame drives the next frame's physics step
        EXPECT_EQ(Torque(t->leftTrackWheels), 150 * c.left) << what;
        EXPECT_EQ(Torque(t->rightTrackWheels), 150 * c.right) << what;
        EXPECT_EQ(t->currentThrottleLeft, 150 * c.left) << what;
        EXPECT_EQ(t->currentThrottleRight, 150 * c.right) << what;
        for (const auto& w : t->leftTrackWheels)
            EXPECT_EQ(w->brakeTorque, 0) << what << ": the tank should coast, never brake";
        Release(c.keys);
    }
}

TEST_F(TankScene, TheTurretTakesTheShortWayRoundPastThreeSixty) {
    game::Tank* t = Started();
    struct Case {
        float from, target, after;  // local y, command, local y after one 0.02 s step at damping 5
    };
    // Damping 5 over 0.02 s covers a tenth of the remaining angle. From 350 toward 370 or 10 that
    // is a tenth of 20, giving 352; from 10 toward -10 or 710 it is a tenth of -20, giving 8. The
    // last case commands 990, which is 270 after two full turns: exactly half a turn from 90,
    // taken upward by 18 to 108.
    for (const Case& c : {Case{350, 370, 352}, Case{350, 10, 352}, Case{10, -10, 8}, Case{10, 710, 8},
                          Case{90, 270 + 720, 108}}) {
        t->turret->SetLocalEulerAngles({0, c.from, 0});
        t->turretTargetRotation = c.target;
        rt.RunFrames(1);
        // An angle read back from a rotation may come out as -8 where 352 is meant, so it is
        // brought into the positive range before the comparison.
        EXPECT_NEAR(game::NormalizeAnglePositive(t->turret->LocalEulerAngles().y), c.after, 1e-3f)
            << c.from << " toward " << c.target;
        EXPECT_EQ(t->turretTargetRotation, c.target) << "the command should stay unbounded";
    }
    // The command itself runs on past 360 at 30 degrees per second.
    t->turretTargetRotation = 359;
    Key("Right", true);
    rt.RunFrames(6);  // the key is sampled at the end of the first frame: five steps follow
    // Each step adds 30 x 0.02 = 0.6 degrees, so five steps take 359 to 362, with no wrap back to
    // 2.
    EXPECT_NEAR(t->turretTargetRotation, 362, 1e-3f);
}

TEST_F(TankScene, TheGunCommandStaysInsideItsLimitsAndDownWinsOverUp) {
    game::Tank* t = Started();
    Key("Up", true);
    rt.RunFrames(2);
    // Two frames hold one step with the key seen, which moves the command by 0.4 degrees.
    EXPECT_NEAR(t->barrelTargetRotation, -0.4f, 1e-5f) << "Up lowers the commanded x angle";
    rt.RunFrames(100);
    // A hundred more steps of 0.4 would reach about -40, so the command rests exactly on its limit
    // and can be compared without a tolerance.
    EXPECT_EQ(t->barrelTargetRotation, -10);
    Key("Down", true);  // both held
    rt.RunFrames(2);
    EXPECT_NEAR(t->barrelTargetRotation, -9.6f, 1e-4f) << "with both held the gun should go down";
    // From -9.6 up to 30 takes 99 steps of 0.4; 200 frames leave plenty of room to run into the
    // upper limit.
    rt.RunFrames(200);
    EXPECT_EQ(t->barrelTargetRotation, 30);
    // The gun follows a tenth of the way per step at damping 5.
    Release({"Up", "Down"});
    rt.RunFrames(1);
    const float before = game::NormalizeAngle(t->barrel->LocalEulerAngles().x);
    rt.RunFrames(1);
    EXPECT_NEAR(game::NormalizeAngle(t->barrel->LocalEulerAngles().x), before + (30 - before) * 0.1f, 1e-3f);
}

TEST_F(TankScene, TheMainGunAndTheMissileKeepTheirIntervals) {
    game::Tank* t = Started();  // t = 0.02 after the first frame
    std::vector<double> shots, missiles;
    auto shells = [&] {
        size_t n = 0;
        for (RigidBody* b : scene().FindComponents<RigidBody>())
            n += b->Object().Name() == "Test Shell";
        return n;
    };
    Key("Space", true);
    Key("M", true);
    for (int i = 0; i < 5 * 50; ++i) {
        // The counts are taken before and after each frame, and a rise is logged as one launch at
        // the time the frame ended.
        const size_t s = shells(), m = scene().FindComponents<game::ATGM>().size();
        rt.RunFrames(1);
        if (shells() > s) shots.push_back(Time(rt));
        if (scene().FindComponents<game::ATGM>().size() > m) missiles.push_back(Time(rt));
    }
    // The loop lasts five seconds. The tenth shell is due right at its end, so nine are enough,
    // but a tenth that does appear still has its time checked below.
    ASSERT_GE(shots.size(), 9u);
    for (size_t i = 0; i < shots.size(); ++i)
        EXPECT_NEAR(shots[i], 0.5 * (i + 1), 0.011) << "shell " << i + 1;
    // Missiles are due at 2 s and 4 s; the next would come at 6 s, after the loop has ended.
    ASSERT_EQ(missiles.size(), 2u);
    EXPECT_NEAR(missiles[0], 2, 0.011);
    EXPECT_NEAR(missiles[1], 4, 0.011);
    EXPECT_EQ(scene().FindComponents<game::ATGM>()[0]->target.Get(), t->ATGMTarget.Get())
        << "the missile was not handed the tank's target";
}

TEST_F(TankScene, ANonShooterFiresNeitherGunNorMissile) {
    game::Tank* t = MakeTank();
    t->isShooter = false;
    t->Object().SetActive(true);
    Key("Space", true);
    Key("M", true);
    // Three seconds is longer than both the half second a shell needs and the two seconds a
    // missile needs, so silence here cannot be mere waiting.
    rt.RunFrames(150);
    EXPECT_TRUE(scene().FindComponents<game::ATGM>().empty());
    EXPECT_EQ(scene().FindByName("Test Shell"), nullptr);
}

TEST_F(TankScene, ViewKeysSwitchCamerasAndXCyclesTheZoomSteps) {
    game::Tank* t = MakeTank();
    t->commanderCameraZooms = {60, 40, 20};
    t->turretCameraZooms = {30, 10};
    t->Object().SetActive(true);
    rt.RunFrames(1);
    // The second frame lets the key be seen as up, so that pressing X again counts as a new press
    // and not as one long hold.
    auto press = [&](const char* key) {
        Key(key, true);
        rt.RunFrames(1);
        Key(key, false);
        rt.RunFrames(1);
    };
    auto fov = [](SceneObject* o) { return o->Get<render::Camera>()->fieldOfView; };
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        press("X");
        seen.push_back(t->currentZoomCommander);
    }
    // The index wraps after the third zoom: from 0 it goes to 1, 2, 0 and 1, which leaves the
    // commander's view at 40 degrees.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(fov(t->commanderCamera.Get()), 40);
    EXPECT_EQ(t->currentZoomTurret, 0) << "the inactive gunner view should not zoom";
    press("1");
    EXPECT_FALSE(t->commanderCamera->ActiveSelf());
    EXPECT_TRUE(t->turretCamera->ActiveSelf());
    press("X");
    EXPECT_EQ(t->currentZoomTurret, 1);
    EXPECT_EQ(fov(t->turretCamera.Get()), 10);
    // The X just pressed went to the gunner's view alone; the commander's step is kept for when
    // that view returns.
    EXPECT_EQ(t->currentZoomCommander, 1);
    press("2");
    EXPECT_TRUE(t->commanderCamera->ActiveSelf());
    EXPECT_FALSE(t->turretCamera->ActiveSelf());
}

TEST_F(TankScene, TheCommanderViewFollowsTheMouseWithItsPitchLimited) {
    game::Tank* t = Started();
    input::InputEvent e;
    e.kind = input::InputEventKind::MouseMove;
    e.delta = {100, 0};  // 10 axis units: 10 x 100 x 0.02 = 20 degrees
    input.Inject(e);
    rt.RunFrames(2);
    EXPECT_NEAR(t->yRotation, 20, 1e-3f);
    // By the same scale 1000 is 200 degrees of pitch, far past the limit, so the angle stops
    // exactly at -80. The -3000 that follows is 600 degrees the other way and ends at 80.
    e.delta = {0, 1000};
    input.Inject(e);
    rt.RunFrames(2);
    EXPECT_EQ(t->xRotation, -80);
    e.delta = {0, -3000};
    input.Inject(e);
    rt.RunFrames(2);
    EXPECT_EQ(t->xRotation, 80);
    // Yaw is applied before pitch on top of the base rotation; swapping the two would tilt the
    // view sideways.
    Quat want = t->baseRotation * AngleAxis(20, Up()) * AngleAxis(80, Right());
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_GT(std::fabs(glm::dot(t->commanderCamera->LocalRotation(), want)), 1 - 1e-5f);
    // The gunner view is not steered by the mouse.
    Key("1", true);
    rt.RunFrames(2);
    e.delta = {100, 0};
    input.Inject(e);
    rt.RunFrames(2);
    // Had the gunner's view passed the movement on, the yaw would now be 40.
    EXPECT_NEAR(t->yRotation, 20, 1e-3f);
}

TEST_F(TankScene, AShotLeavesTheMuzzleAndShakesTheCameraBackToRest) {
    game::Tank* t = Started();
    // Taken before the shot, because the shake turns this same camera.
    const Quat rest = t->commanderCamera->LocalRotation();
    // Called directly, so neither the key nor the firing interval plays a part, and the shell can
    // be checked at the muzzle before any frame moves it.
    t->Fire();
    SceneObject* shell = scene().FindByName("Test Shell");
    ASSERT_TRUE(shell);
    EXPECT_LT(glm::distance(shell->Position(), t->barrelExit->Position()), 1e-4f);
    EXPECT_NEAR(shell->Get<RigidBody>()->Velocity().z, 10, 1e-3f) << "100 N s on 10 kg along the muzzle";
    EXPECT_EQ(t->shakeTimer, 0.2f);
    EXPECT_EQ(t->currentShakeAngle, 5);
    rt.RunFrames(1);
    // One frame is a tenth of the 0.2 s shake, and the angle drops by a tenth, from 5 to 4.5.
    EXPECT_NEAR(t->currentShakeAngle, 4.5f, 1e-5f);
    // Twelve frames are 0.24 s, more than the 0.18 s of shake still left.
    rt.RunFrames(12);
    EXPECT_EQ(t->currentShakeAngle, 0);
    EXPECT_GT(std::fabs(glm::dot(t->commanderCamera->LocalRotation(), rest)), 1 - 1e-6f);
}

TEST_F(TankScene, ExhaustBurstsAtStartUpThenFollowsTheLoad) {
    game::Tank* t = Started();  // one step of the one-second start-up
    // One step is 0.02 of the start-up second, so speed has gone that share of the way from 8 down
    // to 1.5, and the rate likewise from 40 to 5.
    EXPECT_NEAR(t->currentSpeed, 8 + (1.5f - 8) * 0.02f, 1e-4f);
    EXPECT_NEAR(t->currentRate, 40 + (5 - 40) * 0.02f, 1e-4f);
    rt.RunFrames(50);
    EXPECT_TRUE(t->engineStarted);
    EXPECT_NEAR(t->currentSpeed, 1.5f, 1e-4f);
    Key("S", true);  // reverse is no load
    rt.RunFrames(20);
    EXPECT_NEAR(t->currentSpeed, 1.5f, 1e-4f);
    Release({"S"});
    Key("A", true);  // one track forward: half load
    // Four seconds let the smoothed values settle. Half load lies midway between idle and full:
    // 4.75 for the speed and 22.5 for the rate.
    rt.RunFrames(200);
    EXPECT_NEAR(t->currentSpeed, 1.5f + 6.5f * 0.5f, 1e-3f);
    EXPECT_NEAR(t->currentRate, 5 + 35 * 0.5f, 1e-3f);
}

TEST_F(TankScene, TheMachineGunMarksWhatItHitsOncePerIntervalAndClearsTheMark) {
    game::Tank* t = MakeTank();
    SceneObject* wall = scene().CreateObject("Wall");
    // With a depth of 1 centred on z = 30, the near face lies at 29.5, straight ahead of the
    // muzzle.
    wall->SetPosition({0, 50, 30});
    wall->Add<BoxShape>()->size = {10, 10, 1};
    t->firePoint = t->barrelExit;
    t->hitEffectMG = "Test Spark";
    t->Object().SetActive(true);
    rt.RunFrames(1);
    Key("Right Alt", true);
    auto sparks = [&] {
        std::vector<SceneObject*> found;
        // The spark template has no components to search by, so the sparks are picked by name from
        // the objects with the default tag.
        for (SceneObject* o : scene().FindTagged("Untagged"))
            if (o->Name() == "Test Spark") found.push_back(o);
        return found;
    };
    rt.RunSeconds(10.5);  // the first burst is due at 10 s after the game started
    auto first = sparks();
    ASSERT_EQ(first.size(), 1u) << "one shot per ten seconds";
    EXPECT_NEAR(first[0]->Position().z, 29.5f, 1e-3f) << "the mark sits on the wall's near face";
    EXPECT_NEAR(t->lastFireTimeMG, 10, 0.021);
    // This brings the clock to about 15.5 s: past the mark's end at 15 s, yet well before the next
    // burst at 20 s.
    rt.RunSeconds(5);
    EXPECT_TRUE(sparks().empty()) << "the mark should be gone five seconds after the hit";
}

}  // namespace
}  // namespace vehicles_test
