/*
 * Registers the wheel with the physics world and turns the spin and travel kept in its fields into
 * readable values.
 */
#include "engine/physics/Wheel.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

Wheel::~Wheel() {
    if (world_) world_->Unregister(*this);
}

void Wheel::OnEnabled() {
    if (auto* w = GetRuntime().GetSystem<PhysicsWorld>()) w->Register(*this);
}

void Wheel::OnDisabled() {
    if (world_) world_->Unregister(*this);
}

float Wheel::Rpm() const {
    return spin_ * 60.0f / (2 * kPi);
}

// Steering is applied before spin, so the wheel rolls about its steered axle; steerAngle is
// already in degrees, spinAngle_ is converted from radians.
void Wheel::GetWorldPose(Vec3& position, Quat& rotation) const {
    const SceneObject& o = Object();
    position = o.Position() - o.UpDir() * travel_;
    // Positive spin about the wheel's right axis rolls its top forward.
    rotation = o.Rotation() * AngleAxis(steerAngle, Up()) * AngleAxis(spinAngle_ * kRadToDeg, Right());
}

}  // namespace engine
