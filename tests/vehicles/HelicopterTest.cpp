// The attack helicopter: engine spool-up and the rotor visuals, the lift and yaw authority, the stick
// torques, the alternating rocket tubes, the free look, its rockets and the downwash dust.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Scripts/vehicles/Helicopter.h"
#include "Scripts/vehicles/Rocket.h"
#include "Scripts/vehicles/RotorDownwashDust.h"
#include "engine/physics/SphereShape.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "tests/vehicles/VehicleFixture.h"

namespace vehicles_test {
namespace {

// Builds helicopters in code, with their handles wired by hand, and steers them by writing to the
// joysticks directly. A test that needs several builds them one after another and destroys each
// before the next.
class HelicopterScene : public VehicleScene {
protected:
    HelicopterScene() {
        // The helicopter and the rocket refer to these templates by name, so the names must match
        // the strings used in Heli and in the "explosion" field. With a mass of 1, an impulse in N
        // s equals the speed it gives in m/s, and without gravity that speed stays easy to check.
        rt.Content().AddTemplate("Test Rocket", Json::parse(R"({"template": "Test Rocket", "object": {
            "name": "Test Rocket", "components": [
              {"type": "SphereShape", "radius": 0.1},
              {"type": "RigidBody", "mass": 1, "useGravity": false},
              {"type": "Rocket", "explosion": "Test Blast"}]}})"));
        rt.Content().AddTemplate("Test Blast", Json::parse(R"({"template": "Test Blast", "object": {
            "name": "Test Blast"}})"));
    }

    // A 100 kg cube without gravity or drag at 10 m up, facing +z, with both sticks, four blades, two
    // muzzles and the cockpit controls. Built inactive so the test can set fields before it starts.
    game::Helicopter* Heli(Vec3 at = {0, 10, 0}) {
        SceneObject* o = scene().CreateObject("Helicopter");
        o->SetActive(false);
        o->SetPosition(at);
        o->Add<BoxShape>()->size = {1, 1, 1};
        body = o->Add<RigidBody>();
        body->mass = 100;
        body->useGravity = false;
        body->angularDrag = 0;
        auto* h = o->Add<game::Helicopter>();
        h->rb = HandleTo(body);
        left = scene().CreateObject("Left Stick")->Add<ui::Joystick>();
        right = scene().CreateObject("Right Stick")->Add<ui::Joystick>();
        h->thrust_yaw_joystick = HandleTo(left);
        h->pitch_roll_joystick = HandleTo(right);
        SceneObject* rotor = scene().CreateObject("Rotor", o);
        rotor->SetLocalEulerAngles({-90, 0, 0});  // forward axis up: the mast
        h->rotor = rotor->Self();
        h->tailRotor = scene().CreateObject("Tail Rotor", o)->Self();
        // The blades stand at 0, 90, 180 and 270 degrees about the rotor's forward axis, so a
        // droop or angle of attack applied in the wrong frame shows up on at least some of them.
        for (int i = 0; i < 4; ++i) {
            SceneObject* b = scene().CreateObject("Blade", rotor);
            b->SetLocalEulerAngles({0, 0, 90.0f * i});
            h->rotorBlade.push_back(b->Self());
        }
        h->rotorDroop = HandleTo(scene().CreateObject("Droop")->Add<ui::Slider>());
        h->rotorAOA = HandleTo(scene().CreateObject("AOA")->Add<ui::Slider>());
        // The expected readings run from -15 to 13.56, so the range has to reach below zero or the
        // sliders would clamp them.
        for (auto* s : {h->rotorDroop.Get(), h->rotorAOA.Get()})
            s->minValue = -90, s->maxValue = 90;
        SceneObject* m1 = scene().CreateObject("Muzzle 1", o);
        // The muzzles sit 1.5 m to either side. That tells the tubes apart by position and gives
        // the recoil a lever arm that turns the body.
        m1->SetLocalPosition({-1.5f, 0, 1});
        SceneObject* m2 = scene().CreateObject("Muzzle 2", o);
        m2->SetLocalPosition({1.5f, 0, 1});
        h->rocketOrigin_1 = m1->Self();
        h->rocketOrigin_2 = m2->Self();
        h->rocket = "Test Rocket";
        h->rocketForce = 50;
        h->blowBackForce = 5;
        // Zeroed so that the stick tests measure the stick torques without a levelling effect on
        // top.
        h->stabilizationStrengthPitch = h->stabilizationStrengthRoll = 0;
        h->playerCamera = HandleTo(scene().CreateObject("Pilot Camera", o)->Add<render::Camera>());
        return h;
    }

    // Starts the helicopter and lets it settle one frame with the sticks centred.
    game::Helicopter* Started(float engineProgress, bool engineOn = false) {
        game::Helicopter* h = Heli();
        h->engineProgress = engineProgress;
        h->engineOn = engineOn;
        h->Object().SetActive(true);
        rt.RunFrames(1);
        return h;
    }

    // The left stick holds yaw in x and the collective in y, the right stick roll in x and pitch
    // in y. The values stay until the next call.
    void Sticks(Vec2 leftStick, Vec2 rightStick) {
        left->horizontal = leftStick.x, left->vertical = leftStick.y;
        right->horizontal = rightStick.x, right->vertical = rightStick.y;
    }

    std::vector<game::Rocket*> Rockets() { return scene().FindComponents<game::Rocket>(); }

    // These three refer to the helicopter built last, because Heli overwrites them.
    RigidBody* body = nullptr;
    ui::Joystick* left = nullptr;
    ui::Joystick* right = nullptr;
};

TEST_F(HelicopterScene, TheEngineSpoolsUpOverItsStartupTimeAndNeverDown) {
    game::Helicopter* h = Started(0, true);  // one 0.02 s frame already run
    rt.RunFrames(49);
    // 50 frames of 0.02 s make 1 s and a progress of 0.2, so a full start takes 5 s. The rotor
    // speed is that share of 720, which is 144.
    EXPECT_NEAR(h->engineProgress, 0.2f, 1e-4f);
    EXPECT_NEAR(h->rotationSpeed, 144, 0.05f);
    rt.RunFrames(200);
    // 250 frames in total are the full 5 s.
    EXPECT_EQ(h->engineProgress, 1);
    EXPECT_EQ(h->rotationSpeed, 720);
    // Switching the engine off leaves the progress where it is, which is also what lets Started
    // hold a fixed value.
    h->engineOn = false;
    rt.RunFrames(10);
    EXPECT_EQ(h->engineProgress, 1) << "the engine spooled down";
}

TEST_F(HelicopterScene, TheEngineStartsOnKeyE) {
    game::Helicopter* h = Started(0);
    // Shows first that the engine stays off without the key, so the later rise can only come from
    // E.
    rt.RunFrames(5);
    EXPECT_EQ(h->engineProgress, 0);
    Key("E", true);
    rt.RunFrames(2);
    EXPECT_TRUE(h->engineOn);
    EXPECT_GT(h->engineProgress, 0);
}

TEST_F(HelicopterScene, LiftFollowsTheCollectiveAboveItsFloorTimesTheEngine) {
    struct Case {
        float engine, collective, lift;  // lift in newtons
    };
    // The lifts fit 500 N * max(collective, 0.15) * engine. A centred or lowered collective still
    // gives 0.15 * 500 = 75, and 0.5 at an engine of 0.4 gives 500 * 0.5 * 0.4 = 100.
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 75}, Case{1, -1, 75}, Case{0.5f, 1, 250}, Case{1, 1, 500},
                          Case{0.4f, 0.5f, 100}}) {
        game::Helicopter* h = Started(c.engine);
        Sticks({0, c.collective}, {0, 0});
        // Clears the speed gained in the settling frame, so that the check sees a single step.
        body->SetVelocity(Vec3(0));
        rt.RunFrames(1);
        // One 0.02 s step of F / 100 kg.
        EXPECT_NEAR(body->Velocity().y, c.lift / 100 * 0.02f, 1e-5f)
            << "engine " << c.engine << ", collective " << c.collective;
        // The next helicopter is built at the same spot, so the old one has to be gone first or
        // their boxes would overlap.
        scene().Destroy(&h->Object());
        rt.RunFrames(1);
    }
}

TEST_F(HelicopterScene, YawAuthorityFadesToNothingAtFiftyMetresPerSecond) {
    // Returns the yaw rate that one step from rest gives, at a set engine progress and forward
    // speed.
    auto yawRate = [&](float engine, float forwardSpeed) {
        game::Helicopter* h = Started(engine);
        Sticks({1, 0}, {0, 0});
        body->SetVelocity({0, 0, forwardSpeed});
        body->SetAngularVelocity(Vec3(0));
        rt.RunFrames(1);
        float rate = body->AngularVelocity().y;
        scene().Destroy(&h->Object());
        rt.RunFrames(1);
        return rate;
    };
    // The cases are compared as shares of this rate, so the test needs neither the torque nor the
    // body's inertia. The assertion after it keeps the division away from zero.
    const float hover = yawRate(1, 0);
    ASSERT_GT(std::fabs(hover), 1e-4f);
    struct Case {
        float engine, speed, share;
    };
    // The share is the engine times 1 - speed / 50, held between 0 and 1. At 25 m/s that is 0.5.
    // At 80 it would be -0.6 and stops at 0, and flying backwards at 20 it would be 1.4 and stops
    // at 1.
    for (const Case& c : {Case{1, 25, 0.5f}, Case{1, 50, 0}, Case{1, 80, 0}, Case{1, -20, 1},
                          Case{0.5f, 0, 0.5f}, Case{0, 0, 0}})
        EXPECT_NEAR(yawRate(c.engine, c.speed) / hover, c.share, 1e-4f)
            << "engine " << c.engine << " at " << c.speed << " m/s";
}

TEST_F(HelicopterScene, WithTheEngineOffPitchAndRollStillActAndInvertPitchFlipsThePitch) {
    game::Helicopter* h = Started(0);
    // All four axes are at full, so yaw or lift would show up if either worked without the engine.
    Sticks({1, 1}, {1, 1});
    rt.RunFrames(1);
    // The angular velocity is in world axes. The inverse rotation brings it into the helicopter's
    // own axes, where x is pitch, y is yaw and z is roll.
    const Vec3 spin = glm::inverse(h->Object().Rotation()) * body->AngularVelocity();
    EXPECT_GT(spin.x, 1e-4f) << "pitch stick forward should pitch about the right axis";
    EXPECT_LT(spin.z, -1e-4f) << "roll stick right should roll about the backward axis";
    EXPECT_NEAR(spin.y, 0, 1e-6f) << "no yaw without the engine";
    EXPECT_NEAR(body->Velocity().y, 0, 1e-6f) << "no lift without the engine";
    EXPECT_EQ(h->rotationSpeed, 0);
    h->invertPitch = true;
    // Spin and attitude go back to zero so that the second step starts level and shows only the
    // inverted pitch.
    body->SetAngularVelocity(Vec3(0));
    h->Object().SetRotation(Identity());
    rt.RunFrames(1);
    EXPECT_LT((glm::inverse(h->Object().Rotation()) * body->AngularVelocity()).x, -1e-4f);
}

TEST_F(HelicopterScene, BladesDroopAtRestAndTakeAngleOfAttackWithTheCollective) {
    struct Case {
        float engine, collective, droop, aoa;
    };
    // The angle of attack fits 3 + 12 * max(collective, 0.15): 4.8 at the floor, 9 at 0.5 and 15
    // at 1. The droop is 15 * (1 - engine) minus 0.3 times that angle, so a full engine and
    // collective give 0 - 4.5.
    for (const Case& c :
         {Case{0, 0, 15 - 0.3f * 4.8f, 4.8f}, Case{0, -1, 15 - 0.3f * 4.8f, 4.8f}, Case{1, 1, -4.5f, 15},
          Case{1, 0.5f, -0.3f * 9, 9}, Case{0.5f, 0.15f, 7.5f - 1.44f, 4.8f}}) {
        game::Helicopter* h = Started(c.engine);
        Sticks({0, c.collective}, {0, 0});
        rt.RunFrames(1);
        const std::string what =
            "engine " + std::to_string(c.engine) + ", collective " + std::to_string(c.collective);
        EXPECT_NEAR(h->rotorDroop->value, c.droop, 1e-4f) << what;
        EXPECT_NEAR(h->rotorAOA->value, -c.aoa, 1e-4f) << what;
        for (size_t i = 0; i < h->rotorBlade.size(); ++i) {
            // The order of the factors matters: from its starting rotation the blade droops about
            // its right axis first and then twists about its own forward axis.
            Quat want = h->initialRotations[i] * AngleAxis(c.droop, Right()) * AngleAxis(-c.aoa, Forward());
            // q and -q describe the same rotation, so the size of the dot product is compared with
            // 1.
            EXPECT_GT(std::fabs(glm::dot(h->rotorBlade[i]->LocalRotation(), want)), 1 - 1e-6f)
                << what << " blade " << i;
        }
        scene().Destroy(&h->Object());
        rt.RunFrames(1);
    }
}

TEST_F(HelicopterScene, TubesAlternateSecondFirstSecondAndAnEmptyPodDoesNothing) {
    game::Helicopter* h = Started(1);
    h->rocketsLeft = 3;
    // No frame runs inside the loop, so the helicopter stays put and one reading of the muzzle
    // positions serves all four presses.
    const Vec3 muzzle1 = h->rocketOrigin_1->Position(), muzzle2 = h->rocketOrigin_2->Position();
    // Three rockets for four presses. 0 marks the press that finds the pod empty.
    const std::vector<int> tubeOfPress{2, 1, 2, 0};
    for (size_t press = 0; press < tubeOfPress.size(); ++press) {
        const size_t before = Rockets().size();
        const Vec3 spin = body->AngularVelocity();
        h->LaunchRocket();
        const auto rockets = Rockets();
        const int tube = tubeOfPress[press];
        ASSERT_EQ(rockets.size(), before + (tube ? 1 : 0)) << "press " << press + 1;
        if (tube) {
            const Vec3 at = rockets.back()->Object().Position();
            EXPECT_LT(glm::distance(at, tube == 1 ? muzzle1 : muzzle2), 1e-4f) << "press " << press + 1;
            // The impulse leaves along the muzzle's forward axis: 50 N s on 1 kg.
            EXPECT_NEAR(rockets.back()->Object().Get<RigidBody>()->Velocity().z, 50, 1e-3f);
        }
        // A press must change the spin exactly when a rocket left. The spin is read anew before
        // each press, so earlier recoil does not count.
        EXPECT_EQ(glm::length(body->AngularVelocity() - spin) > 1e-5f, tube != 0)
            << "recoil on press " << press + 1;
    }
    // The empty press leaves the count at 0 and does not take it below.
    EXPECT_EQ(h->rocketsLeft, 0);
    EXPECT_EQ(h->rocketTubeIndex, 0);
}

TEST_F(HelicopterScene, KeyRFiresOncePerPress) {
    game::Helicopter* h = Started(1);
    h->rocketsLeft = 5;
    Key("R", true);
    // Holding the key for ten frames fires once. The release below needs a frame of its own so
    // that the next press counts as new.
    rt.RunFrames(10);
    EXPECT_EQ(Rockets().size(), 1u);
    Key("R", false);
    rt.RunFrames(1);
    Key("R", true);
    rt.RunFrames(1);
    EXPECT_EQ(h->rocketsLeft, 3);
}

TEST_F(HelicopterScene, ARocketLeavesAnExplosionWhereItHitsAndIsGone) {
    Ground();
    SceneObject* r = scene().Spawn("Test Rocket", {3, 2, 0}, Identity());
    ASSERT_TRUE(r);
    r->Get<RigidBody>()->SetVelocity({0, -20, 0});
    // At 20 m/s the rocket covers 0.4 m per frame and reaches the ground from 2 m in about five.
    // The limit of 50 makes a missed contact fail the test and not hang it.
    for (int i = 0; i < 50 && !Rockets().empty(); ++i)
        rt.RunFrames(1);
    EXPECT_TRUE(Rockets().empty()) << "the rocket survived its contact";
    SceneObject* blast = scene().FindByName("Test Blast");
    ASSERT_TRUE(blast) << "no explosion";
    EXPECT_NEAR(blast->Position().x, 3, 0.01f);
    // The blast must lie near the ground, well below the 2 m where the rocket started.
    EXPECT_LT(blast->Position().y, 1.0f);
    EXPECT_GT(std::fabs(glm::dot(blast->Rotation(), QuatFromEuler({-90, 90, 0}))), 1 - 1e-5f);
}

TEST_F(HelicopterScene, FreeLookTurnsThePilotCameraOnlyWithTheSticksAtRest) {
    struct Case {
        const char* what;
        Vec2 leftStick, rightStick;
        bool turns;
    };
    // A collective fully down counts as rest, while a yaw of only 0.05 already blocks the look.
    for (const Case& c :
         {Case{"sticks centred", {0, 0}, {0, 0}, true}, Case{"collective fully down", {0, -1}, {0, 0}, true},
          Case{"yaw at 0.05", {0.05f, 0}, {0, 0}, false}, Case{"pitch forward", {0, 0}, {0, 0.5f}, false}}) {
        game::Helicopter* h = Started(1);
        Sticks(c.leftStick, c.rightStick);
        // The press gets its own frame to set the start of the drag. The move is then 100 px right
        // and 50 px down, which at 0.2 degrees per pixel gives a yaw of 20 and a pitch of 10.
        Inject(input::InputEventKind::TouchDown, {500, 500});
        rt.RunFrames(1);
        Inject(input::InputEventKind::TouchMove, {600, 450});
        rt.RunFrames(1);
        if (c.turns) {
            EXPECT_TRUE(h->isLooking) << c.what;
            EXPECT_NEAR(h->yaw, 100 * 0.2f, 1e-4f) << c.what;
            EXPECT_NEAR(h->pitch, 50 * 0.2f, 1e-4f) << c.what;
            EXPECT_GT(std::fabs(glm::dot(h->playerCamera->Object().Rotation(), QuatFromEuler({10, 20, 0}))),
                      1 - 1e-5f)
                << c.what;
        } else {
            EXPECT_EQ(h->yaw, 0) << c.what;
            EXPECT_EQ(h->pitch, 0) << c.what;
        }
        Inject(input::InputEventKind::TouchUp, {600, 450});
        rt.RunFrames(1);
        if (c.turns) {
            EXPECT_FALSE(h->isLooking) << c.what;
        }
        scene().Destroy(&h->Object());
        rt.RunFrames(1);
    }
}

TEST_F(HelicopterScene, FreeLookPitchStopsAtItsLimits) {
    game::Helicopter* h = Started(1);
    Inject(input::InputEventKind::TouchDown, {500, 900});
    rt.RunFrames(1);
    Inject(input::InputEventKind::TouchMove, {500, 100});  // 800 px down: 160 degrees
    rt.RunFrames(1);
    EXPECT_EQ(h->pitch, 80);
    // Both moves arrive in one frame and add up to 1800 px upwards, or 360 degrees. From 80 that
    // goes far past the lower limit, so the pitch stops at -80.
    Inject(input::InputEventKind::TouchMove, {500, 1000});
    Inject(input::InputEventKind::TouchMove, {500, 1900});
    rt.RunFrames(1);
    EXPECT_EQ(h->pitch, -80);
}

TEST_F(HelicopterScene, DownwashDustRisesOnlyNearTheGroundWithTheRotorFast) {
    Ground();
    struct Case {
        float height, engine;
        bool dust;
    };
    // The cases put the engine threshold above 0.25 and no higher than 0.3, and the height limit
    // between 8 and 30 m.
    for (const Case& c : {Case{8, 1, true}, Case{8, 0.25f, false}, Case{30, 1, false}, Case{8, 0.3f, true}}) {
        game::Helicopter* h = Heli({0, c.height, 0});
        h->engineProgress = c.engine;
        SceneObject* dustObject = scene().CreateObject("Dust", &h->Object());
        auto* dust = dustObject->Add<render::ParticleEmitter>();
        // Keeps the emitter silent by itself, so IsPlaying shows only what the downwash script
        // decided.
        dust->playOnStart = false;
        SceneObject* holder = scene().CreateObject("Downwash");
        auto* downwash = holder->Add<game::RotorDownwashDust>();
        downwash->helicopter = h->Object().Self();
        downwash->helicopterScript = HandleTo(h);
        downwash->dustParticles = HandleTo(dust);
        downwash->groundLayers = game::LayerMask(game::layer::Ground);
        h->Object().SetActive(true);
        rt.RunFrames(2);
        const std::string what = "at " + std::to_string(c.height) + " m, engine " + std::to_string(c.engine);
        EXPECT_EQ(dust->IsPlaying(), c.dust) << what;
        // The dust starts as a child of the helicopter and must be detached in all four cases,
        // also when no dust rises.
        EXPECT_EQ(dustObject->Parent(), nullptr) << "the dust still rides with the helicopter";
        if (c.dust) {
            // It glides a tenth of the way (5 x 0.02 s per frame) from the holder at the origin toward
            // the spot under the helicopter, 0.1 m above the ground.
            EXPECT_NEAR(dustObject->Position().y, 0.1f * 0.1f, 1e-4f) << what;
        }
        scene().Destroy(&h->Object());
        scene().Destroy(holder);
        // Once detached, the dust no longer goes with the helicopter and has to be destroyed
        // separately.
        scene().Destroy(dustObject);
        rt.RunFrames(1);
    }
}

}  // namespace
}  // namespace vehicles_test
