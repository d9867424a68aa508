// Jammers in a real headless runtime with physics: the per-frame pass that breaks up a kamikaze drone's
// video feed, its interplay with the drone's own jamming computation, and the destroyed state.
#include <gtest/gtest.h>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/DronesComponents.h"
#include "Scripts/drones/Jammer.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereShape.h"
#include "engine/render/GlitchEffect.h"
#include "engine/render/Module.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace {

using namespace engine;
using game::DroneScript;
using game::Jammer;

class JammerFixture : public ::testing::Test {
protected:
    JammerFixture() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        InstallPhysics(rt);
        RegisterPhysicsComponents(rt.Types());
        rt.ResetScene("Jamming");

        SceneObject* pp = scene().CreateObject("FPV PP");
        glitch = pp->Add<render::GlitchEffect>();

        station = scene().CreateObject("Jammer Station");
        station->Add<BoxShape>()->size = {1, 2, 1};
        fire = scene().CreateObject("Fire", station);
        fire->SetActive(false);
        jammer = station->Add<Jammer>();
        jammer->fire = fire->Self();

        // The drone's collision shape sits on a child, as on the drone templates: the jammer has to
        // find the drone at the root.
        drone = scene().CreateObject("FPV Drone");
        auto* body = drone->Add<RigidBody>();
        body->isKinematic = true;
        body->useGravity = false;
        SceneObject* hull = scene().CreateObject("Hull", drone);
        hull->Add<SphereShape>()->radius = 0.3f;
        droneScript = drone->Add<DroneScript>();
    }

    Scene& scene() { return rt.GetScene(); }
    void Frame() { rt.Frame(0.02f); }
    // Leaves the jammer's pass as the only writer of the drone's jamming fields.
    void OnlyTheJammerWrites() {
        droneScript->SetEnabled(false);
        droneScript->glitchEffect = HandleTo(glitch);
    }

    Runtime rt{RuntimeOptions{.headless = true, .headlessFrameTime = 0.02f}};
    render::GlitchEffect* glitch = nullptr;
    SceneObject* station = nullptr;
    SceneObject* fire = nullptr;
    Jammer* jammer = nullptr;
    SceneObject* drone = nullptr;
    DroneScript* droneScript = nullptr;
};

TEST_F(JammerFixture, PassScalesWithDistanceAndKeepsRollAndShakeBelowTheirThresholds) {
    OnlyTheJammerWrites();
    struct Case {
        float distance;
        float intensity;
        float verticalJump, horizontalShake;  // kept from the case before when below 0.9 / 0.95
    };
    // One drone flown through the cases in order.
    const Case cases[] = {
        {20, 0, 0, 0},            // exactly at the edge
        {0, 1, 0.1f, 0.05f},      // on top of the jammer
        {10, 0.5f, 0.1f, 0.05f},  // half way: roll and shake keep their last strength
        {0.8f, 0.96f, 0.06f, 0.01f},
        {1.5f, 0.925f, 0.025f, 0.01f},  // above the roll threshold, below the shake threshold
        {15, 0.25f, 0.025f, 0.01f},
    };
    for (const Case& c : cases) {
        drone->SetPosition({0, 0, c.distance});
        Frame();
        EXPECT_NEAR(droneScript->distorsionEffect, c.intensity, 1e-5) << "drone " << c.distance << " m away";
        EXPECT_NEAR(glitch->scanLineJitter, c.intensity, 1e-5) << "drone " << c.distance << " m away";
        EXPECT_NEAR(glitch->colorDrift, c.intensity, 1e-5) << "drone " << c.distance << " m away";
        EXPECT_NEAR(glitch->verticalJump, c.verticalJump, 1e-5) << "drone " << c.distance << " m away";
        EXPECT_NEAR(glitch->horizontalShake, c.horizontalShake, 1e-5) << "drone " << c.distance << " m away";
    }
}

TEST_F(JammerFixture, PassLeavesDronesOutOfRangeAndOtherBodiesAlone) {
    OnlyTheJammerWrites();
    droneScript->distorsionEffect = 0.7f;
    glitch->SetAll(0.3f);
    drone->SetPosition({0, 0, 25});
    SceneObject* crate = scene().CreateObject("Crate");
    crate->SetPosition({2, 0, 0});
    crate->Add<BoxShape>();
    crate->Add<RigidBody>()->useGravity = false;
    rt.RunFrames(5);
    EXPECT_FLOAT_EQ(droneScript->distorsionEffect, 0.7f) << "a jammer 25 m away touched the drone's feed";
    EXPECT_FLOAT_EQ(glitch->scanLineJitter, 0.3f);

    // A jammer authored with no radius jams nothing (and does not break the picture with a division by 0).
    jammer->jammingDistance = 0;
    drone->SetPosition({0, 0, 0});
    rt.RunFrames(3);
    EXPECT_FLOAT_EQ(droneScript->distorsionEffect, 0.7f);
    EXPECT_FLOAT_EQ(glitch->scanLineJitter, 0.3f);
}

TEST_F(JammerFixture, ADroneIsJammedWhicheverLayersItsRootAndItsPartsLieOn) {
    struct Case {
        int root, hull;
    };
    for (Case c : {Case{0, 9}, Case{9, 0}, Case{12, 12}}) {
        SceneObject* other = scene().CreateObject("Other Drone");
        other->SetActive(false);
        other->SetLayer(c.root);
        other->SetPosition({0, 0, 10});
        auto* body = other->Add<RigidBody>();
        body->isKinematic = true;
        SceneObject* hull = scene().CreateObject("Hull", other);
        hull->SetLayer(c.hull);
        hull->Add<SphereShape>()->radius = 0.3f;
        auto* script = other->Add<DroneScript>();
        script->SetEnabled(false);
        other->SetActive(true);
        Frame();
        EXPECT_NEAR(script->distorsionEffect, 0.5f, 1e-5)
            << "a drone on layer " << c.root << " with its hull on layer " << c.hull
            << " flew through unjammed";
        scene().Destroy(other);
        Frame();
    }
}

TEST_F(JammerFixture, DieShowsTheFireAndStopsOnlyTheJammersOwnPass) {
    OnlyTheJammerWrites();
    drone->SetPosition({0, 0, 5});
    Frame();
    EXPECT_NEAR(droneScript->distorsionEffect, 0.75f, 1e-5);

    jammer->Die();
    EXPECT_TRUE(jammer->isDead);
    EXPECT_TRUE(fire->ActiveInHierarchy()) << "the destroyed jammer shows no fire";
    drone->SetPosition({0, 0, 10});
    rt.RunFrames(5);
    EXPECT_NEAR(droneScript->distorsionEffect, 0.75f, 1e-5) << "a destroyed jammer still runs its own pass";

    // A jammer whose scene wires no fire still dies cleanly.
    jammer->fire.Reset();
    jammer->isDead = false;
    jammer->Die();
    EXPECT_TRUE(jammer->isDead);
}

TEST_F(JammerFixture, LivingJammerOverridesTheDronesOwnValueAndADeadOneStillJams) {
    // The drone runs its own computation every physics step; the strongest jammer there is a dead one
    // 2 m away (0.9), while a living one 10 m away (0.5) writes after the steps.
    jammer->Die();
    station->SetPosition({0, 0, 2});
    SceneObject* second = scene().CreateObject("Second Jammer");
    second->SetPosition({0, 0, 10});
    Jammer* living = second->Add<Jammer>();
    drone->SetPosition({0, 0, 0});

    rt.RunFrames(3);
    EXPECT_NEAR(droneScript->distorsionEffect, 0.5f, 1e-5)
        << "within a living jammer's range its own pass decides what the pilot sees";
    EXPECT_NEAR(glitch->scanLineJitter, 0.5f, 1e-5);

    living->Die();
    rt.RunFrames(3);
    EXPECT_NEAR(droneScript->distorsionEffect, 0.9f, 1e-5)
        << "next to a destroyed jammer the drone's feed is clear: its own computation ignored the dead "
           "jammer";
    EXPECT_NEAR(glitch->scanLineJitter, 0.9f, 1e-5);
    EXPECT_TRUE(fire->ActiveInHierarchy());
}

TEST(JammerStationTemplate, JamsNearbyDronesAndBurnsOnceDestroyed) {
    log::SetEchoLevel(LogLevel::Error);
    game::DefineGameVocabulary();
    Runtime rt{RuntimeOptions{
        .headless = true, .contentDir = STRIKEFEED_TEST_CONTENT_DIR, .headlessFrameTime = 0.02f}};
    InstallPhysics(rt);
    RegisterPhysicsComponents(rt.Types());
    RegisterRenderComponents(rt.Types());
    game::RegisterDronesComponents(rt.Types());
    rt.ResetScene("Jamming");

    SceneObject* station = rt.GetScene().Spawn("Jammer Station", {0, 0, 0}, Identity());
    ASSERT_NE(station, nullptr) << "the \"Jammer Station\" template did not load";
    auto* jammer = station->Get<Jammer>();
    ASSERT_NE(jammer, nullptr);
    EXPECT_FLOAT_EQ(jammer->jammingDistance, 20);
    SceneObject* fire = jammer->fire.Get();
    ASSERT_NE(fire, nullptr) << "the jammer station has no fire to show";
    EXPECT_FALSE(fire->ActiveInHierarchy()) << "a working jammer station is already burning";

    SceneObject* pp = rt.GetScene().CreateObject("FPV PP");
    auto* glitch = pp->Add<render::GlitchEffect>();
    SceneObject* drone = rt.GetScene().CreateObject("FPV Drone");
    drone->SetPosition({0, 1, 10});
    auto* body = drone->Add<RigidBody>();
    body->isKinematic = true;
    drone->Add<SphereShape>()->radius = 0.3f;
    auto* script = drone->Add<DroneScript>();
    script->SetEnabled(false);
    script->glitchEffect = HandleTo(glitch);
    rt.RunFrames(2);
    EXPECT_NEAR(script->distorsionEffect, 1 - glm::distance(drone->Position(), station->Position()) / 20,
                1e-4)
        << "the jammer station does not jam a drone 10 m away";

    ASSERT_TRUE(InvokeMethod(*jammer, "Die"));  // scenes call it by name from their triggers
    rt.RunFrames(30);
    EXPECT_TRUE(fire->ActiveInHierarchy());
    auto* flames = fire->Get<render::ParticleEmitter>();
    ASSERT_NE(flames, nullptr);
    EXPECT_GT(flames->ParticleCount(), 0) << "the destroyed jammer station shows no flames";
}

}  // namespace
