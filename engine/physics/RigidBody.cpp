/*
 * Ties a scene object to its Bullet rigid body in PhysicsWorld. While a live Bullet body exists,
 * velocity reads come from it; otherwise the values stored on the component stand in. Setters
 * write the stored value first and pass it on only to a body that is live and not kinematic.
 * Continuous forces and torques add up in members, while impulses and velocity changes act at
 * once.
 */
#include "engine/physics/RigidBody.h"

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletState.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

using namespace physics::detail;

namespace {
// One NaN or infinity given to the solver can spread to other bodies through contacts, so setters
// and force calls drop such input whole.
bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

RigidBody::~RigidBody() {
    if (world_) world_->Unregister(*this);
}

void RigidBody::OnEnabled() {
    if (auto* w = GetRuntime().GetSystem<PhysicsWorld>()) w->Register(*this);
}

void RigidBody::OnDisabled() {
    if (world_) world_->Unregister(*this);
    LeaveDrawing();
}

void RigidBody::OnDestroyed() {
    if (world_) world_->Unregister(*this);
    LeaveDrawing();
}

void RigidBody::LeaveDrawing() {
    // With the body gone the object moves with its parent again, and so is drawn with it.
    Object().SetRenderAnchor(false);
    Object().SetSubtreeRenderCorrection(std::nullopt);
}

Vec3 RigidBody::Velocity() const {
    return state_ && state_->rb ? FromBt(state_->rb->getLinearVelocity()) : velocity_;
}

void RigidBody::SetVelocity(Vec3 v) {
    if (!Finite(v)) return;
    velocity_ = v;
    if (state_ && state_->rb && !state_->kinematic) {
        // The factor scales each axis, and 0 locks it: (3, 2, 1) with factor (1, 0, 1) gives (3,
        // 0, 1). The stored velocity_ keeps the unmasked value.
        state_->rb->setLinearVelocity(ToBt(v) * state_->rb->getLinearFactor());
        // Bullet does not wake a sleeping body when its velocity is set, so without this the new
        // velocity would have no effect.
        state_->rb->activate(true);
    }
}

Vec3 RigidBody::AngularVelocity() const {
    return state_ && state_->rb ? FromBt(state_->rb->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    if (!Finite(w)) return;
    angularVelocity_ = w;
    if (state_ && state_->rb && !state_->kinematic) {
        state_->rb->setAngularVelocity(ToBt(w) * state_->rb->getAngularFactor());
        state_->rb->activate(true);
    }
}

Vec3 RigidBody::WorldCenterOfMass() const {
    if (state_ && state_->rb) return FromBt(state_->rb->getCenterOfMassPosition());
    // Only rotation is applied to the local offset; the object's scale does not enter.
    return Object().Position() + Object().Rotation() * centerOfMass;
}

Vec3 RigidBody::GetPointVelocity(Vec3 worldPoint) const {
    // Spin adds w x r: at rest with spin (0, 2, 0), a point 3 m along +x moves at (0, 0, -6).
    return Velocity() + glm::cross(AngularVelocity(), worldPoint - WorldCenterOfMass());
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (!Finite(force) || isKinematic) return;  // a body just released still takes the push
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Acceleration:
            acceleration_ += force;
            break;
        case ForceMode::Impulse:
            // An impulse of 10 on mass 2 adds 5 m/s. The floor keeps a zero mass from dividing by
            // zero.
            SetVelocity(Velocity() + force / std::max(mass, 1e-4f));
            break;
        case ForceMode::VelocityChange:
            SetVelocity(Velocity() + force);
            break;
    }
}

void RigidBody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
    AddForce(Object().Rotation() * localForce, mode);
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!Finite(torque) || isKinematic) return;  // a body just released still takes the push
    switch (mode) {
        case ForceMode::Force:
            torque_ += torque;
            break;
        case ForceMode::Acceleration:
            angularAcceleration_ += torque;
            break;
        case ForceMode::Impulse:
            if (state_ && state_->rb && !state_->kinematic) {
                // Through the world inverse inertia, so a spin impulse turns each axis as its shape allows.
                state_->rb->applyTorqueImpulse(ToBt(torque));
                state_->rb->activate(true);
                angularVelocity_ = FromBt(state_->rb->getAngularVelocity());
            } else {
                // With no dynamic body there is no inertia tensor to use, so mass takes its place.
                angularVelocity_ += torque / std::max(mass, 1e-4f);
            }
            break;
        case ForceMode::VelocityChange:
            SetAngularVelocity(AngularVelocity() + torque);
            break;
    }
}

void RigidBody::AddRelativeTorque(Vec3 localTorque, ForceMode mode) {
    AddTorque(Object().Rotation() * localTorque, mode);
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!Finite(force) || !Finite(worldPoint)) return;
    // A force (0, 0, 10) applied 2 m along +x from the centre gives torque (0, -20, 0).
    Vec3 torque = glm::cross(worldPoint - WorldCenterOfMass(), force);
    AddForce(force, mode);
    AddTorque(torque, mode);
}

void RigidBody::SetKinematic(bool kinematic) {
    // The flag and the live body can disagree until the world handles the dirty mark, so both must
    // match before the call is skipped.
    if (kinematic == isKinematic && state_ && state_->kinematic == kinematic) return;
    isKinematic = kinematic;
    Refresh();
}

void RigidBody::Refresh() {
    if (world_) world_->MarkDirty(*this);
}

bool RigidBody::IsSleeping() const {
    return state_ && state_->rb && !state_->kinematic && !state_->rb->isActive();
}

void RigidBody::WakeUp() {
    if (state_ && state_->rb) state_->rb->activate(true);
}

}  // namespace engine
