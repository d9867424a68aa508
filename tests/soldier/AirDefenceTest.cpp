// The launcher's seeker and its missile in a bare scene: drones are plain bodies on the "Drone" layer, a
// wall is a box on "Default", and the missile chases a networked drone outside any room.
#include <gtest/gtest.h>

#include "Scripts/multiplayer/AARocket.h"
#include "Scripts/multiplayer/DroneUniversalMP.h"
#include "Scripts/multiplayer/Drone_MP.h"
#include "Scripts/multiplayer/MANPADSLockOn.h"
#include "Scripts/multiplayer/Weapon.h"
#include "Scripts/shared/Vocabulary.h"
#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereShape.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/GameRuntime.h"

namespace {

using namespace engine;

class AirDefenceTest : public ::testing::Test {
protected:
    // The vocabulary, the systems and the component types are all in place before the scene loads
    // and the first component is added.
    AirDefenceTest() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        game_test::InstallSystems(rt, data.Path());
        app::RegisterAllComponents(rt.Types());
        rt.Content().AddScene("Sky", Json::parse(R"({"scene": "Sky", "objects": []})"));
        // EXPECT, because gtest's fatal checks cannot be used in a constructor.
        EXPECT_TRUE(rt.LoadSceneNow("Sky"));
        SceneObject* launcher = Scene().CreateObject("Launcher");
        weapon = launcher->Add<game::Weapon>();
        seeker = launcher->Add<game::MANPADSLockOn>();
        // The bare scene has no prefab to join the two, so it is done by hand. The seeker hands
        // what it locks on to this weapon, and the tests read it there.
        seeker->weapon = HandleTo(weapon);
        // Targets and obstacles are on separate layers, so a wall can hide a drone without being
        // taken for one.
        seeker->droneLayer = {"Drone"};
        seeker->obstructionLayer = {"Default"};
        rt.RunFrames(1);
    }
    engine::Scene& Scene() { return rt.GetScene(); }

    // The object has only a layer and a small sphere, with no drone component. The frame at the
    // end lets the engine take in the new body before a test calls the seeker by hand.
    SceneObject* DroneAt(Vec3 at) {
        SceneObject* d = Scene().CreateObject("Drone");
        d->SetLayer(game::layer::kDrone);
        d->SetPosition(at);
        d->Add<SphereShape>()->radius = 0.3f;
        rt.RunFrames(1);
        return d;
    }
    void WallAt(Vec3 at) {
        SceneObject* w = Scene().CreateObject("Wall");
        w->SetPosition(at);
        // Ten metres wide and high but half a metre thick along z, so it stands across the
        // launcher's view. Refresh follows the new size because the shape already exists by then.
        auto* box = w->Add<BoxShape>();
        box->size = Vec3(10, 10, 0.5f);
        box->Refresh();
        rt.RunFrames(1);
    }

    // Declared before the runtime, whose options need its path, and so destroyed after it.
    game_test::TempDataDir data{"air-defence"};
    Runtime rt{game_test::HeadlessOptions(data.Path())};
    game::Weapon* weapon = nullptr;
    game::MANPADSLockOn* seeker = nullptr;
};

TEST_F(AirDefenceTest, TheSeekerLocksOnTheFifteenthCheckOfADroneHeldInItsCone) {
    SceneObject* drone = DroneAt(Vec3(0, 0, 150));  // straight ahead, 150 m
    // No frame runs between the checks, so it is the number of calls that decides and not the time
    // gone by. Fourteen leave the seeker locking and the next one, after the loop, completes the
    // lock.
    for (int check = 1; check <= 14; ++check) {
        seeker->CheckTarget();
        SCOPED_TRACE(check);
        EXPECT_TRUE(seeker->isLocking);
        EXPECT_FALSE(seeker->isLocked);
        EXPECT_FALSE(weapon->target) << "no target while locking";
    }
    seeker->CheckTarget();
    EXPECT_TRUE(seeker->isLocked);
    EXPECT_FALSE(seeker->isLocking);
    EXPECT_EQ(weapon->target.Get(), drone);

    // Gone from the cone: back to lockless with the count at zero.
    drone->SetPosition(Vec3(150, 0, 0));
    rt.RunFrames(1);
    seeker->CheckTarget();
    EXPECT_TRUE(seeker->isLockless);
    EXPECT_FALSE(seeker->isLocked);
    EXPECT_EQ(seeker->lockTimer, 0);
    EXPECT_FALSE(weapon->target);
}

TEST_F(AirDefenceTest, ADroneOutsideTheConeBehindAWallOrWhileLockingIsForbiddenNeverLocks) {
    struct Case {
        const char* what;
        Vec3 drone;
        bool wall;
        bool canLock;
    };
    // At 100 m this puts the drone about 27.6 m to the side and 96.1 m ahead. The direction has
    // length 1, so the distance stays well within range and only the angle rules it out.
    const float off = glm::radians(16.0f);
    // Each case breaks one condition and keeps the others, so a lock in any of them points at the
    // condition that was ignored.
    for (const Case& c :
         {Case{"16 degrees off the axis", Vec3(std::sin(off), 0, std::cos(off)) * 100.0f, false, true},
          Case{"behind a wall", Vec3(0, 0, 100), true, true},
          Case{"beyond the range", Vec3(0, 0, 201), false, true},
          Case{"while the launcher reloads", Vec3(0, 0, 100), false, false}}) {
        SCOPED_TRACE(c.what);
        SceneObject* drone = DroneAt(c.drone);
        if (c.wall) WallAt(Vec3(0, 0, 50));
        // Set for each case, so the value of the one before does not carry over.
        seeker->canLock = c.canLock;
        // Five more checks than a lock needs, so a lock that is merely late would show too.
        for (int check = 0; check < 20; ++check)
            seeker->CheckTarget();
        EXPECT_FALSE(seeker->isLocked);
        EXPECT_FALSE(seeker->isLocking);
        EXPECT_EQ(seeker->lockTimer, 0);
        EXPECT_FALSE(weapon->target);
        // Destroyed objects go when a frame runs, so the frame below keeps this case's drone and
        // wall out of the next one.
        Scene().Destroy(drone);
        if (SceneObject* w = Scene().FindByName("Wall")) Scene().Destroy(w);
        rt.RunFrames(1);
    }
}

TEST_F(AirDefenceTest, TheBlastDamageFallsWithDistanceToNothingAtTheRadius) {
    game::AARocket rocket;  // defaults: 200 damage, 5 m radius
    struct Case {
        float distance, damage;
    };
    // The damage falls in a straight line: at 4 m it is 200 * (1 - 4/5) = 40. Past the radius it
    // stays at 0, where the line would give -80 at 7 m.
    for (Case c : {Case{0, 200}, Case{2.5f, 100}, Case{4, 40}, Case{5, 0}, Case{7, 0}}) {
        SCOPED_TRACE(c.distance);
        EXPECT_FLOAT_EQ(rocket.DamageAt(c.distance), c.damage);
    }
}

TEST_F(AirDefenceTest, TheMissileChasesADroneOffItsLineAndDamagesItByTheBlastDistance) {
    SceneObject* drone = Scene().Spawn("MP-Drone", Vec3(0, 30, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(drone, nullptr);
    auto* root = drone->Get<game::DroneUniversalMP>();
    root->SetupUMPDrone(0, 0);
    rt.RunFrames(1);
    game::Drone_MP* model = root->currentDrone.Get();
    ASSERT_NE(model, nullptr);
    auto* body = model->Object().Get<RigidBody>();
    // A kinematic body is not moved by gravity or by the blast, so the drone is still at `target`
    // when the distance is measured.
    body->isKinematic = true;
    body->Refresh();
    model->Health = 1000;  // survives the blast, so the damage can be read off
    const Vec3 target(12, 30, 40);
    model->Object().SetPosition(target);

    // Fired straight along +z from the ground: the drone is 17 degrees to the right and 30 m up.
    SceneObject* missile = Scene().Spawn("SA-7 Rocket", Vec3(0, 1.5f, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(missile, nullptr);
    auto* rocket = missile->Get<game::AARocket>();
    rocket->target = model->Object().Self();
    rocket->playerName = "viper";
    // A handle reads as null once its object is destroyed, where a raw pointer would dangle. That
    // is how the test notices that the missile is gone.
    Handle<SceneObject> alive = missile->Self();
    ASSERT_TRUE(game_test::RunFramesUntil(
        rt, [&] { return !alive.Get(); }, 20))
        << "the missile went off";
    SceneObject* blast = Scene().FindByName("Explosion OFG7");
    ASSERT_NE(blast, nullptr) << "the blast shows where the missile went off";
    // Where exactly the missile goes off is not fixed beforehand, so the expected damage is worked
    // out from the place of the blast. At 1 m it would be 160, leaving 840.
    const float d = glm::length(blast->Position() - target);
    EXPECT_LE(d, 2.0f) << "it went off beside the drone, not at the end of its fuse";
    EXPECT_FLOAT_EQ(model->Health, 1000 - 200 * (1 - std::clamp(d / 5, 0.0f, 1.0f)));
}

}  // namespace
