// Waypoint driver of wheeled targets: steers the wheels toward the current waypoint of a looped route,
// drives them with one motor torque (less before a sharp turn) and holds the body under a top speed.
// The damage model disables it to stop the vehicle; the wheels it drives then lose their torque and
// brake.
#pragma once

#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Component.h"

namespace game {

class VehicleAI : public engine::Component {
public:
    std::vector<engine::Handle<engine::SceneObject>> waypoints;  // the route, driven as a loop
    float maxMotorTorque = 150;
    float maxSteeringAngle = 30;   // degrees
    float maxSpeed = 50;           // m/s
    float slowDownTurnAngle = 30;  // degrees
    float slowDownFactor = 0.5f;
    float waypointDistanceThreshold = 5;  // metres
    float stopBrakeTorque = 2000;         // N·m on every wheel once the driver is switched off
    float CurrentSpeed = 0;
    int currentWaypointIndex = 0;
    engine::Handle<engine::RigidBody> rb;
    std::vector<engine::Handle<engine::Wheel>> wheelColliders;
    float newSteerFloat = 0;

    // True when the route bends by more than slowDownTurnAngle at the current waypoint.
    bool IsSharpTurnAhead() const;

    void OnCreated() override;
    void OnPhysicsStep() override;
    void OnDisabled() override;

    static void Describe(engine::Describer<VehicleAI>& d) {
        d.Field("waypoints", &VehicleAI::waypoints)
            .Field("maxMotorTorque", &VehicleAI::maxMotorTorque)
            .Field("maxSteeringAngle", &VehicleAI::maxSteeringAngle)
            .Field("maxSpeed", &VehicleAI::maxSpeed)
            .Field("slowDownTurnAngle", &VehicleAI::slowDownTurnAngle)
            .Field("slowDownFactor", &VehicleAI::slowDownFactor)
            .Field("waypointDistanceThreshold", &VehicleAI::waypointDistanceThreshold)
            .Field("stopBrakeTorque", &VehicleAI::stopBrakeTorque)
            .Field("CurrentSpeed", &VehicleAI::CurrentSpeed)
            .Field("currentWaypointIndex", &VehicleAI::currentWaypointIndex)
            .Field("wheelColliders", &VehicleAI::wheelColliders)
            .Field("newSteerFloat", &VehicleAI::newSteerFloat);
    }

private:
    engine::SceneObject* Waypoint(int index) const;
};

}  // namespace game
