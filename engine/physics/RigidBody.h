// A simulated body. Its shapes are the shape components on its object and on children that have no
// body of their own. The body follows its object: a pose written by game code reaches the simulation
// before the next step, and the step's result is written back to the object after it.
//
// World space unless the name says Relative/Local. Angular velocities are radians per second.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/ForceMode.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
namespace physics::detail {
struct BodyState;
}

class RigidBody : public Component {
public:
    ~RigidBody() override;

    float mass = 1;             // kg; values at or below zero read as 0.0001
    Vec3 centerOfMass{0};       // local space, relative to the object's origin
    float drag = 0;             // linear drag: each step v *= max(0, 1 - drag * dt)
    float angularDrag = 0.05f;  // the same rule for the angular velocity
    bool useGravity = true;
    bool isKinematic = false;  // moved only by game code; ignores forces, pushes others
    bool interpolate = true;   // draw between the last two physics poses
    // Constraints: a frozen axis keeps its position (or its rotation about that world axis).
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    // Velocity of a world point fixed to the body.
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    Vec3 WorldCenterOfMass() const;

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

    // Switches between simulated and kinematic at run time (the field alone is read when the body is
    // built; call this, or Refresh, after changing any field at run time).
    void SetKinematic(bool kinematic);
    void Refresh();
    bool IsSleeping() const;
    void WakeUp();

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    static void Describe(Describer<RigidBody>& d) {
        d.Field("mass", &RigidBody::mass)
            .Field("centerOfMass", &RigidBody::centerOfMass)
            .Field("drag", &RigidBody::drag)
            .Field("angularDrag", &RigidBody::angularDrag)
            .Field("useGravity", &RigidBody::useGravity)
            .Field("isKinematic", &RigidBody::isKinematic)
            .Field("interpolate", &RigidBody::interpolate)
            .Field("freezePositionX", &RigidBody::freezePositionX)
            .Field("freezePositionY", &RigidBody::freezePositionY)
            .Field("freezePositionZ", &RigidBody::freezePositionZ)
            .Field("freezeRotationX", &RigidBody::freezeRotationX)
            .Field("freezeRotationY", &RigidBody::freezeRotationY)
            .Field("freezeRotationZ", &RigidBody::freezeRotationZ);
        d.Method("SetKinematic", &RigidBody::SetKinematic).Method("WakeUp", &RigidBody::WakeUp);
    }

private:
    friend class PhysicsWorld;
    void LeaveDrawing();
    PhysicsWorld* world_ = nullptr;
    physics::detail::BodyState* state_ = nullptr;  // null until the world has built the body
    // What game code asked for before the world built the body, or between steps.
    Vec3 velocity_{0}, angularVelocity_{0};
    Vec3 force_{0}, torque_{0};  // continuous, this step
    Vec3 acceleration_{0}, angularAcceleration_{0};
};

}  // namespace engine
