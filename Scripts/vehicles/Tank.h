// The player's tank, driven with the keyboard and mouse: skid steering on two sets of wheels (W, A, S,
// D), a turret (Left/Right) and gun (Up/Down) that follow their commands with damped motion, the main gun
// (Space) with recoil, camera shake and muzzle effects, a ray-cast machine gun (Right Alt), an anti-tank
// missile (M) guided to ATGMTarget, the gunner and commander views (1, 2) with zoom steps (X), a
// mouse-driven commander view and exhaust smoke that follows the engine load.
//
// Angles are degrees. The turret turns about its local y axis, the gun about its local x axis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Component.h"

namespace engine {
class RigidBody;
namespace render {
class ParticleEmitter;
}
namespace audio {
class SoundSource;
}
}  // namespace engine

namespace game {

class Tank : public engine::Component {
public:
    using WheelList = std::vector<engine::Handle<engine::Wheel>>;

    float maxMotorTorque = 150;
    engine::Handle<engine::RigidBody> rb;
    WheelList leftTrackWheels, rightTrackWheels;
    engine::Handle<engine::RigidBody> turretBody;    // takes the gun's recoil
    engine::Handle<engine::SceneObject> forcePoint;  // where the recoil acts; +z is the firing direction
    float blowbackForce = 100;
    std::vector<engine::Handle<engine::render::ParticleEmitter>> particleSystems;  // main gun muzzle
    bool isShooter = true;
    engine::Handle<engine::audio::SoundSource> turretSource;  // optional, plays its own clip
    engine::Handle<engine::SceneObject> turret;
    float turretSpeed = 30;  // degrees per second
    float turretDamping = 5;
    engine::Handle<engine::SceneObject> barrel;
    float barrelSpeed = 20;
    float barrelDamping = 5;
    float minElevation = -10, maxElevation = 30;
    float turretTargetRotation = 0, barrelTargetRotation = 0;
    double lastFireTime = 0, lastATGMTime = 0;
    float fireRate = 0.5f;   // s between main gun shots
    float fireATGMRate = 2;  // s between missiles
    std::string bulletTemplate;
    engine::Handle<engine::SceneObject> barrelExit;
    float bulletSpeed = 100;
    engine::Handle<engine::SceneObject> camera;  // the camera that shakes
    float shakeAmount = 5;                       // degrees
    float shakeSpeed = 50;                       // radians per second
    float shakeDuration = 0.2f;
    engine::Quat cameraRestRotation = engine::Identity();
    float shakeTimer = 0;
    float currentShakeAngle = 0;
    std::string missileTemplate;
    engine::Handle<engine::SceneObject> launchPoint;
    engine::Handle<engine::SceneObject> ATGMTarget;
    engine::Handle<engine::render::ParticleEmitter> exhaustSmoke;
    float currentThrottleLeft = 0, currentThrottleRight = 0;
    float currentSpeed = 0, currentRate = 0;  // exhaust start speed and emission rate
    float idleSpeed = 1.5f, fullSpeed = 8;
    float idleRate = 5, fullRate = 40;
    float startupDuration = 1;
    float startupTimer = 0;
    bool engineStarted = false;
    engine::Handle<engine::SceneObject> commanderCamera, turretCamera;
    std::vector<int> commanderCameraZooms, turretCameraZooms;  // field-of-view steps, degrees
    int currentZoomCommander = 0, currentZoomTurret = 0;
    float mouseSensitivity = 100;
    float clampAngle = 80;
    float xRotation = 0, yRotation = 0;
    engine::Quat baseRotation = engine::Identity();
    float fireRateMG = 10;  // s between machine-gun shots
    double lastFireTimeMG = 0;
    float range = 200;  // m
    uint32_t hitMask = ~0u;
    engine::Handle<engine::render::ParticleEmitter> muzzleFlash;
    engine::Handle<engine::SceneObject> firePoint;
    engine::Handle<engine::audio::SoundSource> MGSource;
    std::string hitEffectMG;

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

    void Driving();
    void HandleTurretRotation(float dt);
    void HandleBarrelElevation(float dt);
    void CameraShake(float dt);
    void SmokeControls(float dt);
    void CommanderCameraRotation(float dt);
    void Fire();
    void ShootMG();
    void LaunchMissile();
    void TriggerShake();
    void Breaks();
    void NextZoom();
    static void ApplyMotorForce(const WheelList& wheels, float force);
    static void ApplyMotorBreakForce(const WheelList& wheels, float force);

    static void Describe(engine::Describer<Tank>& d);
};

}  // namespace game
