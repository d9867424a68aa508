// Rigid bodies: force modes, torques, kinematic bodies, constraints, drag, and the body following its
// object's transform.
#include <cmath>

#include "engine/physics/CapsuleShape.h"
#include "engine/physics/ForceMode.h"
#include "tests/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

using BodyTest = PhysicsFixture;

// Builds the lone sphere that the force, torque, drag and drawing tests work on. Gravity and
// angular drag are off, so what a test applies is what changes the motion; linear drag keeps its
// default, and the drag test sets it itself. A loop over cases has to call this again after each
// ResetScene, because the returned body belongs to the scene it was made in.
RigidBody* FloatingBody(Scene& scene, float mass, Vec3 at = {0, 5, 0}) {
    SceneObject* o = scene.CreateObject("Body");
    o->SetPosition(at);
    o->Add<SphereShape>()->radius = 0.5f;
    auto* rb = o->Add<RigidBody>();
    rb->mass = mass;
    rb->useGravity = false;
    rb->angularDrag = 0;
    return rb;
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    float mass;
    Vec3 input;
    Vec3 expected;  // velocity after one step, dt = 0.02
};

TEST_F(BodyTest, EachForceModeChangesVelocityByItsRule) {
    const ForceCase cases[] = {
        {"impulse J/m", ForceMode::Impulse, 2, {10, 0, 0}, {5, 0, 0}},
        {"force F*dt/m", ForceMode::Force, 2, {10, 0, 0}, {0.1f, 0, 0}},
        {"velocity change ignores mass", ForceMode::VelocityChange, 4, {0, 3, 0}, {0, 3, 0}},
        {"acceleration ignores mass (light)", ForceMode::Acceleration, 1, {0, 0, 10}, {0, 0, 0.2f}},
        {"acceleration ignores mass (heavy)", ForceMode::Acceleration, 500, {0, 0, 10}, {0, 0, 0.2f}},
    };
    for (const ForceCase& c : cases) {
        // A new scene for each case, so that no speed or contact carries over from the row before.
        runtime.ResetScene();
        RigidBody* rb = FloatingBody(scene(), c.mass);
        StepOnce();  // the body exists in the world before the push
        rb->AddForce(c.input, c.mode);
        StepOnce();
        Vec3 v = rb->Velocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.name << ": the body moved at the wrong speed";
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << c.name;
    }
}

TEST_F(BodyTest, RelativeForceFollowsTheBodysAxes) {
    RigidBody* rb = FloatingBody(scene(), 1);
    rb->Object().SetRotation(AngleAxis(90, Up()));  // nose turned to the right: local forward is world +x
    StepOnce();
    // VelocityChange leaves mass and step length out of the result, so the whole 4 must turn up on
    // the axis that local forward points along.
    rb->AddRelativeForce({0, 0, 4}, ForceMode::VelocityChange);
    StepOnce();
    EXPECT_NEAR(rb->Velocity().x, 4, 1e-4f) << "a forward push on a body facing right did not move it right";
    EXPECT_NEAR(rb->Velocity().z, 0, 1e-4f);
}

// One attitude and a torque axis given in the body's own frame. The expected spin is that axis
// turned by the rotation: with a yaw of 90, local x becomes world (0, 0, -1).
struct TorqueCase {
    const char* name;
    Quat rotation;
    Vec3 localTorque;
};

TEST_F(BodyTest, RelativeTorqueTurnsAboutLocalAxes) {
    const TorqueCase cases[] = {
        {"upright, about local x", Identity(), {1, 0, 0}},
        {"yawed 90, about local x", AngleAxis(90, Up()), {1, 0, 0}},
        {"rolled 90, about local y", AngleAxis(90, Forward()), {0, 1, 0}},
        {"pitched 30 and yawed 45, about local z", AngleAxis(45, Up()) * AngleAxis(30, Right()), {0, 0, 1}},
    };
    for (const TorqueCase& c : cases) {
        runtime.ResetScene();
        // With equal inertia about every axis, the spin lies exactly along the torque. A longer
        // shape would need its inertia tensor in the expected value.
        RigidBody* rb = FloatingBody(scene(), 1);  // a sphere: the same inertia about every axis
        rb->Object().SetRotation(c.rotation);
        StepOnce();
        // Solid sphere r = 0.5, m = 1: I = 0.4 m r^2 = 0.1, so an impulse of 0.1 gives 1 rad/s.
        rb->AddRelativeTorque(c.localTorque * 0.1f, ForceMode::Impulse);
        StepOnce();
        // The spin is read in world space, so the local axis is rotated before the two are
        // compared. Code that took the torque as a world torque would still pass the upright row
        // and fail the turned ones.
        Vec3 expected = c.rotation * c.localTorque;
        Vec3 w = rb->AngularVelocity();
        EXPECT_NEAR(glm::length(w - expected), 0, 1e-3f)
            << c.name << ": the body spun about (" << w.x << ", " << w.y << ", " << w.z << ")";
    }
}

TEST_F(BodyTest, TorqueAtAPositionSpinsAndPushes) {
    // The body sits at the origin, so the world point (1, 0, 0) used below is also the offset from
    // its centre.
    RigidBody* rb = FloatingBody(scene(), 1, {0, 0, 0});
    StepOnce();
    // No step follows the push: the checks below rely on an impulse changing both velocities at
    // once.
    rb->AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->Velocity().z, 1, 1e-4f);
    // r x F = (1,0,0) x (0,0,1) = (0,-1,0): spins about -y, through the inverse inertia (10).
    EXPECT_NEAR(rb->AngularVelocity().y, -10, 1e-2f) << "a push off-centre did not spin the body";
    // A point's velocity is v + w x r: (0, 0, 1) + (0, -10, 0) x (1, 0, 0) = (0, 0, 11).
    Vec3 pv = rb->GetPointVelocity({1, 0, 0});
    EXPECT_NEAR(pv.z, 1 + 10, 1e-2f) << "the pushed edge should move faster than the centre";
}

TEST_F(BodyTest, KinematicBodyIgnoresForcesAndGravity) {
    Ground();
    SceneObject* o = Ball({0, 3, 0});
    auto* rb = o->Get<RigidBody>();
    // The field is set directly because the body has not been stepped yet. Tests that switch a
    // body already in motion go through SetKinematic.
    rb->isKinematic = true;
    StepOnce();
    // Each mode is tried because a push could reach the body by a different path in each, and one
    // that was let through would show as drift after the half second.
    for (ForceMode m :
         {ForceMode::Force, ForceMode::Impulse, ForceMode::VelocityChange, ForceMode::Acceleration}) {
        rb->AddForce({100, 100, 100}, m);
        rb->AddTorque({100, 0, 0}, m);
    }
    RunSeconds(0.5);
    EXPECT_NEAR(glm::length(o->Position() - Vec3(0, 3, 0)), 0, 1e-5f) << "a kinematic body drifted";
    EXPECT_NEAR(AngleBetween(o->Rotation(), Identity()), 0, 1e-3f);
}

// The flags freeze position along x, y, z and then rotation about x, y, z. The impulse and the
// torque are each applied once, after the first step.
struct ConstraintCase {
    const char* name;
    bool fx, fy, fz, rx, ry, rz;
    Vec3 impulse;
    Vec3 torque;
};

TEST_F(BodyTest, FrozenAxesHoldUnderForcesAndCollisions) {
    const ConstraintCase cases[] = {
        {"height frozen against gravity", false, true, false, false, false, false, {1, 0, 0}, {0, 0, 0}},
        {"x frozen against a sideways push", true, false, false, false, false, false, {5, 2, 1}, {0, 0, 0}},
        {"all rotation frozen against a spin", false, false, false, true, true, true, {0, 0, 0}, {3, 4, 5}},
        {"yaw only frozen", false, false, false, false, true, false, {0, 0, 0}, {0, 5, 0}},
    };
    for (const ConstraintCase& c : cases) {
        runtime.ResetScene();
        Ground();
        SceneObject* o = scene().CreateObject("Crate");
        o->SetPosition({0, 2, 0});
        o->Add<BoxShape>();
        auto* rb = o->Add<RigidBody>();
        rb->freezePositionX = c.fx;
        rb->freezePositionY = c.fy;
        rb->freezePositionZ = c.fz;
        rb->freezeRotationX = c.rx;
        rb->freezeRotationY = c.ry;
        rb->freezeRotationZ = c.rz;
        StepOnce();
        rb->AddForce(c.impulse, ForceMode::Impulse);
        // VelocityChange makes the torque a direct change of spin, so the crate's inertia does not
        // matter to the case.
        rb->AddTorque(c.torque, ForceMode::VelocityChange);
        RunSeconds(1);
        Vec3 p = o->Position();
        if (c.fx) {
            EXPECT_NEAR(p.x, 0, 1e-5f) << c.name;
        }
        if (c.fy) {
            EXPECT_NEAR(p.y, 2, 1e-5f) << c.name << ": the crate fell although its height was frozen";
        }
        if (c.fz) {
            EXPECT_NEAR(p.z, 0, 1e-5f) << c.name;
        }
        // With all three rotations frozen the crate may not turn at all, so its whole attitude can
        // be compared with the starting one.
        if (c.rx && c.ry && c.rz) {
            EXPECT_NEAR(AngleBetween(o->Rotation(), Identity()), 0, 1e-3f) << c.name;
        }
        // With only yaw frozen the crate may still tilt about the other axes, so the spin about y
        // is checked instead of the attitude.
        if (c.ry) {
            EXPECT_NEAR(rb->AngularVelocity().y, 0, 1e-5f) << c.name;
        }
        // Guards against a freeze that holds too much: a body stuck on every axis would pass all
        // the checks above. Of the present rows only the first gets here, with x free and an
        // impulse along it.
        if (!c.fx && c.impulse.x != 0) {
            EXPECT_GT(std::fabs(p.x), 0.1f) << c.name << ": a free axis did not move";
        }
    }
}

// The expected values follow v * max(0, 1 - drag * dt). Drag 1 gives 10 * (1 - 0.02) = 9.8 and
// drag 50 gives exactly 0. For drag 1000 the bare factor would be 1 - 20 = -19, which would throw
// the body backwards at 190 m/s, so the factor has to stop at zero.
TEST_F(BodyTest, DragScalesVelocityEachStepAndNeverReverses) {
    struct Case {
        float drag;
        float expected;  // after one step from 10 m/s
    };
    const Case cases[] = {{0, 10}, {1, 9.8f}, {2, 9.6f}, {50, 0}, {1000, 0}};
    for (const Case& c : cases) {
        runtime.ResetScene();
        RigidBody* rb = FloatingBody(scene(), 1);
        rb->drag = c.drag;
        rb->angularDrag = c.drag;
        // Both velocities start at 10 and both drags are equal, so one expected number serves the
        // linear and the angular check.
        rb->SetVelocity({10, 0, 0});
        rb->SetAngularVelocity({0, 10, 0});
        StepOnce();
        EXPECT_NEAR(rb->Velocity().x, c.expected, 1e-4f) << "drag " << c.drag;
        EXPECT_NEAR(rb->AngularVelocity().y, c.expected, 1e-4f) << "angular drag " << c.drag;
    }
}

TEST_F(BodyTest, PoseWrittenByGameCodeReachesTheBody) {
    RigidBody* rb = FloatingBody(scene(), 1);
    rb->SetVelocity({1, 0, 0});
    // After this step the body is in the world with a pose of its own, so the writes below have to
    // overrule a pose that physics already holds.
    StepOnce();
    rb->Object().SetPosition({10, 5, 0});
    rb->Object().SetEulerAngles({0, 90, 0});
    StepOnce();
    // The written place plus one step of the kept velocity: 10 + 1 * 0.02. A result of 10 would
    // mean the write had cost the body its speed, and one near 0.04 that the write was lost.
    EXPECT_NEAR(rb->Object().Position().x, 10 + 0.02f, 1e-4f) << "the body snapped back to its old place";
    EXPECT_NEAR(rb->Object().EulerAngles().y, 90, 1e-2f) << "the attitude written by game code was lost";
    // The ray drops from y = 10 through the ball's new place at y = 5. The ball has moved on by
    // 0.02, well inside its radius of 0.5, so the ray still meets it.
    auto hit = world.Raycast({10, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit) << "queries still see the body at its old place";
    EXPECT_EQ(hit->body, rb);
}

TEST_F(BodyTest, FallingBodyComesToRestOnTheGround) {
    Ground();
    SceneObject* b = Ball({0, 3, 0});
    RunSeconds(2);
    // The ground's top face is at y = 0, so a resting ball's centre is one radius above it.
    EXPECT_NEAR(b->Position().y, 0.5f, 0.02f) << "the ball should rest on the ground";
}

TEST_F(BodyTest, BodyAddedAtRunTimeMakesAStaticPartFall) {
    Ground();
    SceneObject* hatch = StaticBox("Hatch", {0, 2, 0}, {1, 0.1f, 1});
    RunSeconds(0.2);
    EXPECT_NEAR(hatch->Position().y, 2, 1e-6f);
    // A shape on an object without a RigidBody reports no body, which is what makes the hatch
    // static until one is added below.
    EXPECT_EQ(hatch->Get<BoxShape>()->Body(), nullptr);
    auto* rb = hatch->Add<RigidBody>();
    rb->mass = 5;
    RunSeconds(1.5);
    EXPECT_EQ(hatch->Get<BoxShape>()->Body(), rb);
    // The hatch is 0.1 thick, so lying flat on the ground its centre is at 0.05.
    EXPECT_NEAR(hatch->Position().y, 0.05f, 0.02f) << "the released hatch did not fall to the ground";
}

TEST_F(BodyTest, DetachedChildWithBodyFallsWhileParentStays) {
    Ground();
    SceneObject* drone = scene().CreateObject("Drone");
    drone->SetPosition({0, 5, 0});
    drone->Add<BoxShape>()->size = {1, 0.2f, 1};
    auto* droneBody = drone->Add<RigidBody>();
    droneBody->useGravity = false;
    SceneObject* grenade = scene().CreateObject("Grenade", drone);
    grenade->SetLocalPosition({0, -0.5f, 0});
    grenade->Add<CapsuleShape>()->height = 0.3f;
    grenade->Get<CapsuleShape>()->radius = 0.05f;
    auto* g = grenade->Add<RigidBody>();
    // While kinematic, the grenade is carried by its parent's transform and does not fall, even
    // though it has a body of its own.
    g->isKinematic = true;
    RunSeconds(0.2);
    // The drone is moved by writing its position, so it gains no velocity the grenade could
    // inherit; the test hands over a velocity itself at the release.
    drone->SetPosition({3, 5, 0});
    RunSeconds(0.2);
    EXPECT_NEAR(grenade->Position().x, 3, 1e-4f) << "the hanging grenade did not follow the drone";
    EXPECT_NEAR(grenade->Position().y, 4.5f, 1e-4f);

    // The release goes in this order: the grenade leaves its parent, becomes dynamic, and then
    // gets its velocity. At 1 m/s for half a second it should travel about 0.5 m from x = 3, and
    // the check asks for 0.3.
    grenade->SetParent(nullptr);
    g->SetKinematic(false);
    g->SetVelocity({1, 0, 0});
    RunSeconds(0.5);
    EXPECT_LT(grenade->Position().y, 3.5f) << "the released grenade did not fall";
    EXPECT_GT(grenade->Position().x, 3.3f) << "the released grenade lost the drone's velocity";
    EXPECT_NEAR(drone->Position().y, 5, 1e-3f) << "releasing the grenade moved the drone";
}

TEST_F(BodyTest, SwitchingKinematicAtRunTimeStopsAndRestartsTheFall) {
    // No ground is built, so nothing but the kinematic switch can stop the fall.
    SceneObject* b = Ball({0, 10, 0});
    auto* rb = b->Get<RigidBody>();
    RunSeconds(0.3);
    float y = b->Position().y;
    EXPECT_LT(y, 10);
    rb->SetKinematic(true);
    RunSeconds(0.3);
    EXPECT_NEAR(b->Position().y, y, 1e-5f) << "a body made kinematic kept falling";
    rb->SetKinematic(false);
    RunSeconds(0.3);
    // The limit is loose on purpose: even a fall that starts again from rest covers about 0.44 m
    // in 0.3 s under earth gravity. The test therefore does not demand that the earlier speed
    // comes back.
    EXPECT_LT(b->Position().y, y - 0.1f) << "a body made dynamic again stayed in the air";
}

TEST_F(BodyTest, RenderPoseLiesBetweenTheLastTwoPhysicsPoses) {
    RigidBody* rb = FloatingBody(scene(), 1, {0, 0, 0});
    rb->SetVelocity({1, 0, 0});
    runtime.Frame(0.02f);
    runtime.Frame(0.03f);  // one more step and half a step left over
    float physicsX = rb->Object().Position().x;
    // The fourth column of the matrix is the translation. Physics has gone from 0.02 to 0.04 with
    // half a step left over, so the drawn place is halfway, at 0.03, which is 0.01 behind
    // Position().
    float drawnX = rb->Object().RenderMatrix()[3].x;
    EXPECT_NEAR(drawnX, physicsX - 0.01f, 1e-3f) << "the body is drawn where physics put it, so it stutters";
}

TEST_F(BodyTest, PartsOfAnInterpolatedBodyDrawWithItButAPartWithItsOwnBodyDrawsByItself) {
    RigidBody* rb = FloatingBody(scene(), 1, {0, 0, 0});
    SceneObject& hull = rb->Object();
    SceneObject* turret = scene().CreateObject("Turret", &hull);
    turret->SetLocalPosition({0, 1, 0});
    SceneObject* barrel = scene().CreateObject("Barrel", turret);
    barrel->SetLocalPosition({0, 0, 2});
    // A loose hatch still hanging under the hull, with a body of its own that stands still.
    SceneObject* hatch = scene().CreateObject("Hatch", &hull);
    hatch->SetLocalPosition({0, 2, 0});
    hatch->Add<SphereShape>()->radius = 0.2f;
    hatch->Add<RigidBody>()->isKinematic = true;
    rb->SetVelocity({1, 0, 0});
    runtime.Frame(0.02f);
    runtime.Frame(0.03f);  // one more step and half a step left over: drawn 0.01 m behind
    auto drawn = [](SceneObject* o) { return Vec3(o->RenderMatrix()[3]); };
    // The hull's lag is measured rather than assumed, so the parts are held to the hull's actual
    // drawn place within 1e-5, much closer than the lag itself is checked.
    float lag = hull.Position().x - drawn(&hull).x;
    EXPECT_NEAR(lag, 0.01f, 1e-3f);
    // Turret and barrel have no body, and the barrel hangs two levels down, so the hull's drawn
    // offset has to pass through the whole chain of parents.
    for (SceneObject* part : {turret, barrel})
        EXPECT_NEAR(glm::length(drawn(part) - (part->Position() - Vec3(lag, 0, 0))), 0, 1e-5f)
            << part->Name() << " does not ride with the hull it sits on; it shakes against it";
    EXPECT_EQ(drawn(hatch), hatch->Position()) << "a part with its own body was drawn by the hull's motion";

    rb->SetVelocity({0, 0, 0});
    runtime.Frame(0.02f);
    // Half a step is still left over here, so the drawing still blends two poses. The exact
    // comparison below holds only if blending two equal poses gives back that same pose.
    runtime.Frame(0.02f);  // the last two poses are the same: nothing to draw in between
    for (SceneObject* part : {&hull, turret, barrel})
        EXPECT_EQ(drawn(part), part->Position()) << part->Name() << " was drawn away from a hull at rest";
}

}  // namespace
}  // namespace engine::test
