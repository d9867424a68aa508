/*
 * Each physics step turns the current waypoint into one steering angle and one torque shared by
 * the listed wheels, moves the route index on once the body is close enough, then caps the speed.
 * The cap comes last so that it can override the torque just written. Disabling the component
 * swaps the drive for braking.
 */
#include "Scripts/targets/VehicleAI.h"

#include <cmath>

#include "engine/scene/SceneObject.h"

namespace game {

void VehicleAI::OnCreated() {
    if (!rb) rb = engine::HandleTo(Object().Get<engine::RigidBody>());
}

engine::SceneObject* VehicleAI::Waypoint(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= waypoints.size()) return nullptr;
    return waypoints[static_cast<size_t>(index)].Get();
}

// Compares the direction from the body to the current waypoint with the direction of the leg after
// it. The last waypoint has no next entry, so it answers false.
bool VehicleAI::IsSharpTurnAhead() const {
    int n = static_cast<int>(waypoints.size());
    if (currentWaypointIndex >= n - 1) return false;
    engine::SceneObject* here = Waypoint(currentWaypointIndex);
    engine::SceneObject* next = Waypoint(currentWaypointIndex + 1);
    if (!here || !next) return false;
    engine::Vec3 d1 = engine::SafeNormalize(here->Position() - Object().Position());
    engine::Vec3 d2 = engine::SafeNormalize(next->Position() - here->Position());
    return engine::Angle(d1, d2) > slowDownTurnAngle;
}

void VehicleAI::OnPhysicsStep() {
    if (!waypoints.empty()) {
        // The index is a public field, so a value outside the route restarts at waypoint 0.
        if (currentWaypointIndex < 0 || static_cast<size_t>(currentWaypointIndex) >= waypoints.size())
            currentWaypointIndex = 0;
        if (engine::SceneObject* target = Waypoint(currentWaypointIndex)) {
            // The sideways share of the direction in the body's frame sets the steering: local (3,
            // 0, 4) gives 3 / 5 * 30 = 18 degrees.
            engine::Vec3 p = Object().WorldToLocal(target->Position());
            float len = glm::length(p);
            float steer = len > 0 ? p.x / len * maxSteeringAngle : 0;
            float torque = maxMotorTorque * (IsSharpTurnAhead() ? slowDownFactor : 1);
            for (auto& h : wheelColliders)
                if (engine::Wheel* w = h.Get()) {
                    w->steerAngle = steer;
                    w->motorTorque = torque;
                    w->brakeTorque = 0;
                }
            if (glm::length(target->Position() - Object().Position()) < waypointDistanceThreshold)
                currentWaypointIndex = (currentWaypointIndex + 1) % static_cast<int>(waypoints.size());
        }
    }
    engine::RigidBody* body = rb.Get();
    if (!body) return;
    engine::Vec3 v = body->Velocity();
    CurrentSpeed = glm::length(v);
    if (CurrentSpeed > maxSpeed) {
        // Cuts torque only on wheels behind the body's origin; the next step's drive loop writes
        // it again.
        for (auto& h : wheelColliders)
            if (engine::Wheel* w = h.Get(); w && Object().WorldToLocal(w->Object().Position()).z < 0)
                w->motorTorque = 0;
        body->SetVelocity(v / CurrentSpeed * maxSpeed);
    }
}

void VehicleAI::OnDisabled() {
    // Left alone, the wheels would keep the last torque this driver gave them and the car would roll
    // on with nobody at the wheel.
    for (auto& h : wheelColliders)
        if (engine::Wheel* w = h.Get()) {
            w->motorTorque = 0;
            w->brakeTorque = stopBrakeTorque;
        }
}

}  // namespace game
