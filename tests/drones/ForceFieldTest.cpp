// The force field's one-shot blast in a real headless runtime with physics: loose bodies are thrown
// outward and spun, vehicles and their parts stay where they are.
#include <gtest/gtest.h>

#include "Scripts/drones/ForceField.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehiclePart.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace {

using namespace engine;
using game::ForceField;

// Spawns a blast from a template among weightless boxes and checks the velocities and positions it
// leaves behind. Each test gets a fresh runtime from the fixture, with physics installed and the
// component types registered before a template that names them is spawned. A test places its
// bodies, spawns the blast at the origin and runs a frame before reading the result. Gravity is
// off on every body, so falling adds nothing to the measured speeds.
class ForceFieldFixture : public ::testing::Test {
protected:
    ForceFieldFixture() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        InstallPhysics(rt);
        RegisterPhysicsComponents(rt.Types());
        // The JSON templates name their component by this string, so the type has to be registered
        // under it before a blast is spawned.
        rt.Types().Register<ForceField>("ForceField");
        rt.Types().Register<game::VehiclePart>("VehiclePart");
        rt.ResetScene("Blast");
        // The distances and speed limits in the tests are built on this radius and these two
        // forces; a change here has to be carried over to them.
        rt.Content().AddTemplate("Blast", Json::parse(R"({"template": "Blast", "object": {
            "name": "Blast", "components": [{"type": "ForceField", "radius": 5, "minForce": 10, "maxForce": 50}]}})"));
    }

    Scene& scene() { return rt.GetScene(); }
    // The mass stays at its default, which the speed checks take as 1 kg: an impulse of 10 then
    // gives 10 m/s.
    SceneObject* Crate(const char* name, Vec3 at, bool kinematic = false) {
        SceneObject* o = scene().CreateObject(name);
        o->SetPosition(at);
        o->Add<BoxShape>()->size = {0.5f, 0.5f, 0.5f};
        auto* body = o->Add<RigidBody>();
        body->useGravity = false;
        body->isKinematic = kinematic;
        return o;
    }
    // One body with its armour on the root and named parts on children; the turret has a body of its own.
    SceneObject* VehicleAt(Vec3 at) {
        SceneObject* v = scene().CreateObject("T-72");
        v->SetPosition(at);
        v->Add<BoxShape>()->size = {3, 2, 6};
        auto* body = v->Add<RigidBody>();
        body->mass = 40000;
        body->useGravity = false;
        v->Add<game::Vehicle>();
        SceneObject* engineBay = scene().CreateObject("Engine", v);
        engineBay->SetLocalPosition({0, 0, -2});
        engineBay->Add<BoxShape>()->size = {2, 1, 1};
        engineBay->Add<game::VehiclePart>()->part = "Engine";
        SceneObject* turret = scene().CreateObject("Turret", v);
        turret->SetLocalPosition({0, 1.5f, 0});
        turret->Add<BoxShape>()->size = {2, 1, 2};
        auto* turretBody = turret->Add<RigidBody>();
        turretBody->useGravity = false;
        // Kinematic like the crate in the first test, so a blast that freed bodies without sparing
        // vehicle parts would release the turret as well.
        turretBody->isKinematic = true;
        turret->Add<game::VehiclePart>()->part = "Damage";
        return v;
    }
    SceneObject* Blast(Vec3 at) { return scene().Spawn("Blast", at, Identity()); }

    Runtime rt{RuntimeOptions{.headless = true, .headlessFrameTime = 0.02f}};
};

TEST_F(ForceFieldFixture, ThrowsLooseBodiesOutwardAndLeavesVehiclesInPlace) {
    // Starts kinematic on purpose: the blast has to clear the flag itself before an impulse can
    // move the crate.
    SceneObject* crate = Crate("Crate", {2, 0, 0}, /*kinematic=*/true);
    SceneObject* far = Crate("Far Crate", {12, 0, 0});
    // The hull, the turret and the engine bay all have their centres within 4 m of the blast,
    // inside its 5 m radius, so distance cannot be what spares them.
    SceneObject* tank = VehicleAt({-3, 0, 0});
    SceneObject* turret = tank->Find("Turret");
    SceneObject* engineBay = tank->Find("Engine");
    const Vec3 tankAt = tank->Position(), turretAt = turret->Position(), engineAt = engineBay->Position();
    rt.Frame(0.02f);

    ASSERT_NE(Blast({0, 0, 0}), nullptr);
    rt.Frame(0.02f);

    auto* body = crate->Get<RigidBody>();
    EXPECT_FALSE(body->isKinematic) << "the crate was left kinematic and could not be thrown";
    // Read one frame after the blast, while the velocity is still close to the impulse that was
    // given.
    Vec3 v = body->Velocity();
    EXPECT_GT(glm::dot(glm::normalize(v), Vec3(1, 0, 0)), 0.999f)
        << "the crate was not thrown away from the blast";
    // An impulse of f in [10, 50] on a 1 kg crate.
    EXPECT_GE(glm::length(v), 10 - 0.5f);
    EXPECT_LE(glm::length(v), 50 + 0.5f);
    EXPECT_GT(glm::length(body->AngularVelocity()), 0.1f) << "the thrown crate does not spin";

    EXPECT_FLOAT_EQ(glm::length(far->Get<RigidBody>()->Velocity()), 0) << "a crate 12 m away was thrown";
    // Thirty frames are 0.6 s. Even the weakest push carries the crate metres away, while a slow
    // creep of the vehicle would have time to show.
    rt.RunFrames(30);
    EXPECT_GT(crate->Position().x, 2.1f);
    EXPECT_LT(glm::distance(tank->Position(), tankAt), 1e-4f) << "the blast moved the vehicle";
    EXPECT_LT(glm::distance(turret->Position(), turretAt), 1e-4f) << "the blast threw the vehicle's turret";
    EXPECT_LT(glm::distance(engineBay->Position(), engineAt), 1e-4f);
    EXPECT_TRUE(turret->Get<RigidBody>()->isKinematic) << "the blast knocked a vehicle part loose";
}

// At zero distance there is no outward direction to normalise. The body must get no push, rather
// than an arbitrary or invalid one, and still receive its spin.
TEST_F(ForceFieldFixture, BodyAtTheCentreSpinsWithoutAPush) {
    SceneObject* crate = Crate("Crate", {0, 0, 0});
    rt.Frame(0.02f);
    Blast({0, 0, 0});
    rt.Frame(0.02f);
    auto* body = crate->Get<RigidBody>();
    EXPECT_LT(glm::length(body->Velocity()), 1e-4f)
        << "a body at the blast centre flew off in some direction";
    EXPECT_GT(glm::length(body->AngularVelocity()), 0.1f);
}

TEST_F(ForceFieldFixture, BodiesCreatedTogetherWithTheBlastAreThrownToo) {
    // No frame runs between creating the crate and spawning the blast, unlike in the other tests,
    // so the blast must find a body that has not been through a step yet.
    SceneObject* crate = Crate("Debris", {0, 0, 3});
    Blast({0, 0, 0});
    rt.Frame(0.02f);
    Vec3 v = crate->Get<RigidBody>()->Velocity();
    EXPECT_GT(v.z, 9.5f) << "debris spawned in the blast's own frame was missed";
}

TEST_F(ForceFieldFixture, DrawnForceStaysInItsRange) {
    // Equal bounds take the chance out of the draw, so the exact strength of the push can be
    // checked.
    rt.Content().AddTemplate("Fixed Blast", Json::parse(R"({"template": "Fixed Blast", "object": {
        "name": "Fixed Blast", "components": [{"type": "ForceField", "radius": 5, "minForce": 20, "maxForce": 20}]}})"));
    // The offset (0, 3, 4) is 5 m long, giving the unit direction (0, 0.6, 0.8) and an expected
    // velocity of (0, 12, 16). The crate's centre lies right at the radius and still gets the full
    // 20, so the push does not weaken with distance.
    SceneObject* crate = Crate("Crate", {0, 3, 4});
    rt.Frame(0.02f);
    scene().Spawn("Fixed Blast", {0, 0, 0}, Identity());
    rt.Frame(0.02f);
    Vec3 v = crate->Get<RigidBody>()->Velocity();
    EXPECT_NEAR(glm::length(v), 20, 0.2f) << "the push is not the drawn force along the unit direction";
    EXPECT_NEAR(v.y / glm::length(v), 0.6f, 1e-3);
}

}  // namespace
