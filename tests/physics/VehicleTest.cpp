// Wheels: a four-wheel car drives, steers and brakes; a tracked hull turns on different side torques.
#include <cmath>
#include <vector>

#include "engine/physics/Wheel.h"
#include "tests/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

// Builds a box hull on wheels and judges the wheels by how the hull moves. A test lays the ground,
// calls Vehicle, runs a while so that the wheels settle, then sets torque, steering or brake on
// the wheels and runs again before reading the hull. Vehicle appends the wheels it makes to the
// two lists it is given, and the tests drive each side through those lists.
class VehicleTest : public PhysicsFixture {
protected:
    // A 1000 kg box hull on wheels; `perSide` wheels on each side spread along its length.
    SceneObject* Vehicle(int perSide, std::vector<Wheel*>& left, std::vector<Wheel*>& right) {
        SceneObject* hull = scene().CreateObject("Hull");
        hull->SetPosition({0, 1, 0});
        hull->Add<BoxShape>()->size = {2, 1, 4};
        auto* rb = hull->Add<RigidBody>();
        rb->mass = 1000;
        // A centre of mass at the height of the wheel mounts, below the middle of the box, makes
        // the hull less ready to tip over in turns.
        rb->centerOfMass = {0, -0.3f, 0};
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < perSide; ++i) {
                // Spreads the wheels evenly from -1.4 to 1.4: two give -1.4 and 1.4, three give
                // -1.4, 0 and 1.4. A single wheel goes in the middle, as the formula would divide
                // by zero.
                float z = perSide == 1 ? 0 : -1.4f + 2.8f * float(i) / float(perSide - 1);
                SceneObject* w = scene().CreateObject(side ? "WheelR" : "WheelL", hull);
                w->SetLocalPosition({side ? 0.9f : -0.9f, -0.3f, z});
                auto* wheel = w->Add<Wheel>();
                wheel->radius = 0.35f;
                (side ? right : left).push_back(wheel);
            }
        return hull;
    }

    // Counts only the part of the velocity along the hull's nose, so sideways sliding adds nothing
    // and reversing comes out negative.
    static float ForwardSpeed(SceneObject* hull) {
        return glm::dot(hull->Get<RigidBody>()->Velocity(), hull->Forward());
    }

    std::vector<Wheel*> left, right;
};

TEST_F(VehicleTest, CarRestsOnItsSuspension) {
    Ground();
    SceneObject* car = Vehicle(2, left, right);
    RunSeconds(3);
    for (Wheel* w : left)
        EXPECT_TRUE(w->IsGrounded()) << "a wheel of the parked car is in the air";
    // The hull floats above the ground on its springs, not on its box.
    EXPECT_GT(car->Position().y, 0.6f);
    // The box reaches 0.5 below the hull's centre, so a height above 0.6 keeps its underside clear
    // of the ground, and one below 1 shows that the hull has sunk from where it was placed.
    EXPECT_LT(car->Position().y, 1.0f);
    EXPECT_LT(glm::length(car->Get<RigidBody>()->Velocity()), 0.05f) << "the parked car creeps";
    Vec3 p;
    Quat q;
    left[0]->GetWorldPose(p, q);
    // A wheel that touches the ground at y = 0 has its centre one radius, 0.35, above it.
    EXPECT_NEAR(p.y, 0.35f, 0.03f) << "the visual wheel should touch the ground";
}

TEST_F(VehicleTest, ACarAsleepOnItsWheelsHoldsThemStillAndAPushSetsThemRolling) {
    Ground();
    SceneObject* car = Vehicle(2, left, right);
    auto* rb = car->Get<RigidBody>();
    rb->SetVelocity({0, 0, 0.3f});  // slow enough to be put to sleep while its wheels still roll
    // The limit of 1000 steps, 20 seconds at a step of 0.02, makes a car that never sleeps fail
    // the assertion below instead of hanging the test.
    for (int step = 0; step < 1000 && !rb->IsSleeping(); ++step)
        StepOnce();
    ASSERT_TRUE(rb->IsSleeping()) << "the parked car never came to rest";
    auto poses = [&] {
        std::vector<std::pair<Vec3, Quat>> out;
        for (Wheel* w : left) {
            Vec3 p;
            Quat q;
            w->GetWorldPose(p, q);
            out.push_back({p, q});
        }
        return out;
    };
    auto before = poses();
    RunSeconds(1);
    EXPECT_EQ(left[0]->SpinVelocity(), 0) << "a wheel kept turning under a car at rest";
    // The comparison is exact: a sleeping car's wheels may not creep even by a rounding error, in
    // height or in rotation.
    EXPECT_EQ(poses(), before) << "the wheels of a car at rest kept moving";

    float z = car->Position().z;
    // An impulse of 2000 on a 1000 kg hull gives about 2 m/s, so half a second allows up to 1 m of
    // travel; the 0.3 asked for leaves room for losses.
    rb->AddForce({0, 0, 2000}, ForceMode::Impulse);  // struck from behind
    RunSeconds(0.5);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_GT(car->Position().z - z, 0.3f) << "the struck car did not move";
    for (Wheel* w : left)
        EXPECT_GT(w->SpinVelocity(), 1) << "the wheels of the struck car did not roll with it";
}

TEST_F(VehicleTest, CarAcceleratesTurnsAndBrakes) {
    Ground(200);
    SceneObject* car = Vehicle(2, left, right);
    // Lets the car drop onto its springs first, so that the wheels have grip when the torque
    // comes.
    RunSeconds(1);
    for (Wheel* w : left)
        w->motorTorque = 400;
    for (Wheel* w : right)
        w->motorTorque = 400;
    RunSeconds(3);
    float speed = ForwardSpeed(car);
    // Four wheels at 400 with radius 0.35 push with at most 4 * 400 / 0.35, about 4570 N, or some
    // 13.7 m/s after 3 s without losses. The limit of 3 only asks for clear movement.
    EXPECT_GT(speed, 3) << "the car barely moved under motor torque";
    EXPECT_GT(car->Position().z, 3);
    EXPECT_NEAR(car->Position().x, 0, 0.2f) << "the car drifted sideways driving straight";

    // Front wheels are the ones with positive local z.
    for (Wheel* w : left)
        if (w->Object().LocalPosition().z > 0) w->steerAngle = 25;
    for (Wheel* w : right)
        if (w->Object().LocalPosition().z > 0) w->steerAngle = 25;
    RunSeconds(2);
    float yaw = car->EulerAngles().y;
    EXPECT_GT(yaw, 15) << "steering right did not turn the car right";
    // Rejects a left turn whose yaw reads as a large angle such as 340, which would pass the lower
    // limit.
    EXPECT_LT(yaw, 180);
    EXPECT_GT(car->Position().x, 0.5f);

    for (Wheel* w : left) {
        w->motorTorque = 0;
        w->brakeTorque = 5000;
    }
    for (Wheel* w : right) {
        w->motorTorque = 0;
        w->brakeTorque = 5000;
    }
    RunSeconds(4);
    EXPECT_LT(glm::length(car->Get<RigidBody>()->Velocity()), 0.1f)
        << "the car did not stop under brake torque";
}

// Torques for the two sides and the direction the hull must turn; multiplying the yaw by `turn`
// lets one check serve both directions.
struct TrackCase {
    const char* name;
    float leftTorque, rightTorque;
    int turn;  // +1 right, -1 left
};

TEST_F(VehicleTest, TrackedHullTurnsWhenItsSidesGetDifferentTorque) {
    const TrackCase cases[] = {
        {"left track driven", 400, 0, +1},
        {"right track driven", 0, 400, -1},
        {"tracks opposed, pivot right", 400, -400, +1},
        {"tracks opposed, pivot left", -400, 400, -1},
    };
    for (const TrackCase& c : cases) {
        runtime.ResetScene();
        // The lists still hold the wheels of the scene just reset, and Vehicle only appends, so
        // without clearing them the torques below would be written to old wheels.
        left.clear();
        right.clear();
        Ground(200);
        SceneObject* hull = Vehicle(3, left, right);
        RunSeconds(1);
        for (Wheel* w : left)
            w->motorTorque = c.leftTorque;
        for (Wheel* w : right)
            w->motorTorque = c.rightTorque;
        RunSeconds(3);
        // Brings the yaw into a signed range around zero: 340 becomes -20, which a left turn's -1
        // makes +20.
        float yaw = DeltaAngle(0, hull->EulerAngles().y);
        EXPECT_GT(yaw * float(c.turn), 10) << c.name << ": the hull turned " << yaw << " degrees";
    }

    // The brake rule of the tracked drive: no torque, heavy wheel damping, and the hull comes to rest.
    for (Wheel* w : left)
        w->motorTorque = 0;
    for (Wheel* w : right)
        w->motorTorque = 0;
    for (Wheel* w : left)
        w->wheelDampingRate = 100;
    for (Wheel* w : right)
        w->wheelDampingRate = 100;
    RunSeconds(3);
    // The hull variable ended with the loop, so the last case's hull, still in the scene, is
    // reached through a wheel's parent.
    EXPECT_LT(glm::length(left[0]->Object().Parent()->Get<RigidBody>()->AngularVelocity()), 0.05f)
        << "the braked hull kept spinning";
}

}  // namespace
}  // namespace engine::test
