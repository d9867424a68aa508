// Tracked drive of target vehicles. Along a looped route it steers by giving the two tracks different
// torque; in the keyboard test-drive mode (ISDRIVABLE) it answers W/A/S/D, turns the turret and barrel
// with the arrow keys, shakes the camera on a shot and thickens the exhaust smoke with the throttle. A
// shooter fires its gun with Space and launches an anti-tank missile with M.
//
// Which side's wheels the scene puts into leftTrackWheels and rightTrackWheels decides the turning
// direction: with a waypoint to the right, rightTrackWheels get the larger torque.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Component.h"

namespace game {

class TankVehicle : public engine::Component {
public:
    using WheelList = std::vector<engine::Handle<engine::Wheel>>;

    // ---- route and drive ----
    std::vector<engine::Handle<engine::SceneObject>> waypoints;
    float maxMotorTorque = 150;
    float maxSpeed = 50;
    float slowDownTurnAngle = 30;
    float slowDownFactor = 0.5f;
    float waypointDistanceThreshold = 5;
    float turnRate = 1;
    float CurrentSpeed = 0;
    int currentWaypointIndex = 0;
    engine::Handle<engine::RigidBody> rb;
    WheelList leftTrackWheels, rightTrackWheels;
    float breakingFactor = 1;
    float SteeringOff = 0;
    float Direction = 1;
    float Right = 0;
    float Left = 0;

    // ---- test-drive mode ----
    bool ISDRIVABLE = false;
    bool isShooter = false;
    engine::Handle<engine::RigidBody> turretBody;
    engine::Handle<engine::SceneObject> forcePoint;
    float blowbackForce = 100;
    std::vector<engine::Handle<engine::render::ParticleEmitter>> particleSystems;  // muzzle effects
    engine::Handle<engine::SceneObject> turret;
    float turretSpeed = 30;  // degrees per second
    float turretDamping = 5;
    engine::Handle<engine::SceneObject> barrel;
    float barrelSpeed = 20;
    float barrelDamping = 5;
    float minElevation = -10;
    float maxElevation = 30;
    float turretTargetRotation = 0;
    float barrelTargetRotation = 0;
    double lastFireTime = -1e9;
    double lastATGMTime = -1e9;
    float fireRate = 0.5f;   // seconds between shots
    float fireATGMRate = 2;  // seconds between missiles
    std::string bulletTemplate;
    engine::Handle<engine::SceneObject> barrelExit;
    float bulletSpeed = 100;
    engine::Handle<engine::SceneObject> camera;
    float shakeAmount = 5;  // degrees
    float shakeSpeed = 50;
    float shakeDuration = 0.2f;
    engine::Quat cameraRestRotation = engine::Identity();
    float shakeTimer = 0;
    float currentShakeAngle = 0;
    std::string missileTemplate;
    engine::Handle<engine::SceneObject> launchPoint;
    engine::Handle<engine::SceneObject> ATGMTarget;
    engine::Handle<engine::render::ParticleEmitter> exhaustSmoke;
    float currentThrottleLeft = 0;
    float currentThrottleRight = 0;
    float currentSpeed = 0;  // exhaust particle start speed
    float currentRate = 0;   // exhaust emission rate
    float idleSpeed = 1.5f;
    float fullSpeed = 8;
    float idleRate = 5;
    float fullRate = 40;
    float startupDuration = 1;
    float startupTimer = 0;
    bool engineStarted = false;

    // Stops the tracks: the wheels hold against rolling and sliding, so with no torque the hull comes
    // to rest.
    void Breaks();
    static void ApplyMotorForce(const WheelList& wheels, float force);
    void Fire();
    void LaunchMissile();

    void OnCreated() override;
    void OnPhysicsStep() override;

    static void Describe(engine::Describer<TankVehicle>& d);

private:
    void NavigateTowardsWaypoint();
    void ControlSpeed();
    void KeyboardDrive();
    void TurnTurret(float dt);
    void ShakeCamera(float dt);
    void UpdateSmoke(float dt);
};

}  // namespace game
