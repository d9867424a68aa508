// A wheel on a vehicle body: a suspension ray cast down from the wheel's object, a spinning wheel
// driven by motor and brake torque, and tyre friction along and across the wheel. Sits on a child of
// the vehicle (or on the vehicle) whose forward axis is the rolling direction.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
class RigidBody;
class Shape;

class Wheel : public Component {
public:
    ~Wheel() override;

    float radius = 0.5f;              // metres
    float wheelMass = 20;             // kg; sets the wheel's spin inertia
    float suspensionDistance = 0.3f;  // travel in metres, from the object's position downwards
    float spring = 35000;             // N per metre of compression
    float damper = 4500;              // N per m/s of compression speed
    float motorTorque = 0;            // N·m; positive drives forward
    float brakeTorque = 0;            // N·m; never reverses the wheel
    float steerAngle = 0;             // degrees about the object's up axis; positive turns right
    float forwardStiffness = 1;       // multiplies the grip along the wheel
    float sidewaysStiffness = 1;      // multiplies the grip across the wheel
    float wheelDampingRate = 0.25f;   // N·m per rad/s of wheel spin
    float friction = 1;               // tyre friction coefficient (grip = friction * stiffness * load)

    bool IsGrounded() const { return grounded_; }
    // Spin in radians per second (positive rolls forward) and revolutions per minute.
    float SpinVelocity() const { return spin_; }
    float Rpm() const;
    // Where the visual wheel goes: its centre on the suspension and its steered, spinning rotation.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    // What the tyre stands on this step, or null.
    Shape* GroundShape() const { return ground_; }

    void OnEnabled() override;
    void OnDisabled() override;

    static void Describe(Describer<Wheel>& d) {
        d.Field("radius", &Wheel::radius)
            .Field("wheelMass", &Wheel::wheelMass)
            .Field("suspensionDistance", &Wheel::suspensionDistance)
            .Field("spring", &Wheel::spring)
            .Field("damper", &Wheel::damper)
            .Field("motorTorque", &Wheel::motorTorque)
            .Field("brakeTorque", &Wheel::brakeTorque)
            .Field("steerAngle", &Wheel::steerAngle)
            .Field("forwardStiffness", &Wheel::forwardStiffness)
            .Field("sidewaysStiffness", &Wheel::sidewaysStiffness)
            .Field("wheelDampingRate", &Wheel::wheelDampingRate)
            .Field("friction", &Wheel::friction);
    }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    bool grounded_ = false;
    float spin_ = 0;         // rad/s
    float spinAngle_ = 0;    // radians, for the visual wheel
    float compression_ = 0;  // metres of suspension travel used
    float travel_ = 0;       // current distance from the object to the wheel centre
    Shape* ground_ = nullptr;
};

}  // namespace engine
