/*
 * Each physics step runs one of two drivers. The route driver compares the next waypoint with the
 * hull and turns that into torque for the two tracks, then caps the speed. The keyboard driver
 * sets the torque from held keys, then moves the turret, camera shake and exhaust smoke. A
 * shooter's trigger keys are read afterwards in either mode. The parts meet in shared fields: the
 * keyboard throttles feed the smoke, and a shot sets the timer that the camera shake runs down on
 * later steps.
 */
#include "Scripts/targets/TankVehicle.h"

#include <cmath>

#include "Scripts/shared/Angles.h"
#include "Scripts/targets/ATGM.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

void TankVehicle::Describe(engine::Describer<TankVehicle>& d) {
    // CurrentSpeed is the hull's measured speed, while currentSpeed, which is not registered,
    // belongs to the exhaust. The aim targets, timers and stored camera rotation are also left
    // out, so they begin at their header defaults.
    d.Field("waypoints", &TankVehicle::waypoints)
        .Field("maxMotorTorque", &TankVehicle::maxMotorTorque)
        .Field("maxSpeed", &TankVehicle::maxSpeed)
        .Field("slowDownTurnAngle", &TankVehicle::slowDownTurnAngle)
        .Field("slowDownFactor", &TankVehicle::slowDownFactor)
        .Field("waypointDistanceThreshold", &TankVehicle::waypointDistanceThreshold)
        .Field("turnRate", &TankVehicle::turnRate)
        .Field("CurrentSpeed", &TankVehicle::CurrentSpeed)
        .Field("currentWaypointIndex", &TankVehicle::currentWaypointIndex)
        .Field("leftTrackWheels", &TankVehicle::leftTrackWheels)
        .Field("rightTrackWheels", &TankVehicle::rightTrackWheels)
        .Field("breakingFactor", &TankVehicle::breakingFactor)
        .Field("ISDRIVABLE", &TankVehicle::ISDRIVABLE)
        .Field("isShooter", &TankVehicle::isShooter)
        .Field("turretBody", &TankVehicle::turretBody)
        .Field("forcePoint", &TankVehicle::forcePoint)
        .Field("blowbackForce", &TankVehicle::blowbackForce)
        .Field("particleSystems", &TankVehicle::particleSystems)
        .Field("turret", &TankVehicle::turret)
        .Field("turretSpeed", &TankVehicle::turretSpeed)
        .Field("turretDamping", &TankVehicle::turretDamping)
        .Field("barrel", &TankVehicle::barrel)
        .Field("barrelSpeed", &TankVehicle::barrelSpeed)
        .Field("barrelDamping", &TankVehicle::barrelDamping)
        .Field("minElevation", &TankVehicle::minElevation)
        .Field("maxElevation", &TankVehicle::maxElevation)
        .Field("fireRate", &TankVehicle::fireRate)
        .Field("fireATGMRate", &TankVehicle::fireATGMRate)
        .Field("bulletTemplate", &TankVehicle::bulletTemplate)
        .Field("barrelExit", &TankVehicle::barrelExit)
        .Field("bulletSpeed", &TankVehicle::bulletSpeed)
        .Field("camera", &TankVehicle::camera)
        .Field("shakeAmount", &TankVehicle::shakeAmount)
        .Field("shakeSpeed", &TankVehicle::shakeSpeed)
        .Field("shakeDuration", &TankVehicle::shakeDuration)
        .Field("missileTemplate", &TankVehicle::missileTemplate)
        .Field("launchPoint", &TankVehicle::launchPoint)
        .Field("ATGMTarget", &TankVehicle::ATGMTarget)
        .Field("exhaustSmoke", &TankVehicle::exhaustSmoke)
        .Field("idleSpeed", &TankVehicle::idleSpeed)
        .Field("fullSpeed", &TankVehicle::fullSpeed)
        .Field("idleRate", &TankVehicle::idleRate)
        .Field("fullRate", &TankVehicle::fullRate)
        .Field("startupDuration", &TankVehicle::startupDuration);
    d.Method("Breaks", &TankVehicle::Breaks)
        .Method("Fire", &TankVehicle::Fire)
        .Method("LaunchMissile", &TankVehicle::LaunchMissile);
}

void TankVehicle::OnCreated() {
    // Resolved before the early return because ControlSpeed, which runs only on the route, needs
    // the body.
    rb = engine::HandleTo(Object().Get<engine::RigidBody>());
    if (!ISDRIVABLE) return;
    // Taken once, before any shake, so every shake turns from the same pose and none adds up.
    if (engine::SceneObject* cam = camera.Get()) cameraRestRotation = cam->LocalRotation();
    // The smoke begins at its full values, and UpdateSmoke brings it down to idle during startup.
    currentSpeed = fullSpeed;
    currentRate = fullRate;
}

// Every wheel gets the whole force, not a share of it. The value replaces the previous torque, so
// the last call in a step wins.
void TankVehicle::ApplyMotorForce(const WheelList& wheels, float force) {
    for (const auto& h : wheels)
        if (engine::Wheel* w = h.Get()) w->motorTorque = force;
}

// Changes damping and grip only: motorTorque keeps its value, and nothing in this class puts the
// old wheel settings back.
void TankVehicle::Breaks() {
    for (const WheelList* side : {&leftTrackWheels, &rightTrackWheels})
        for (const auto& h : *side)
            if (engine::Wheel* w = h.Get()) {
                w->wheelDampingRate = 100;
                w->sidewaysStiffness = 1.5f;
                w->forwardStiffness = 1;
            }
}

void TankVehicle::OnPhysicsStep() {
    float dt = Time().deltaTime;
    if (ISDRIVABLE) {
        // Must come before UpdateSmoke, which reads the throttles stored here.
        KeyboardDrive();
        TurnTurret(dt);
        ShakeCamera(dt);
        UpdateSmoke(dt);
    } else {
        NavigateTowardsWaypoint();
        // Runs after steering so that its zero torque replaces what steering has just set.
        ControlSpeed();
    }
    if (!isShooter) return;
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    if (!input) return;
    double now = Time().time;
    // A held key repeats: at a fireRate of 0.5 that is at most two shots a second. The last-shot
    // time starts far in the past, so the first press fires at once.
    if (input->KeyHeld("Space") && now - lastFireTime >= fireRate) {
        lastFireTime = now;
        Fire();
    }
    if (input->KeyHeld("M") && now - lastATGMTime >= fireATGMRate) {
        lastATGMTime = now;
        LaunchMissile();
    }
}

void TankVehicle::NavigateTowardsWaypoint() {
    if (waypoints.empty()) return;
    // The index can come from scene data, so it is checked before use. The list is not empty here,
    // which makes 0 a valid fallback.
    if (currentWaypointIndex < 0 || static_cast<size_t>(currentWaypointIndex) >= waypoints.size())
        currentWaypointIndex = 0;
    engine::SceneObject* target = waypoints[static_cast<size_t>(currentWaypointIndex)].Get();
    if (!target) return;
    // Only the sign of this sideways offset steers; its size is merely stored in SteeringOff.
    float x = Object().WorldToLocal(target->Position()).x;
    SteeringOff = x;
    Direction = x < 0 ? -1.0f : 1.0f;
    float t = maxMotorTorque;
    float left = t, right = t;
    if (x != 0) {
        // With torque 150 and turnRate 1, a waypoint to the right gives left 0 and right 300. A
        // turnRate of 1.5 gives -75 and 375, and a breakingFactor of 2 then softens the -75 to
        // -37.5.
        float b = Direction * turnRate;
        left = t * (1 - b);
        right = t * (1 + b);
    }
    if (left < 0) left /= breakingFactor;
    if (right < 0) right /= breakingFactor;
    Left = left;
    Right = right;
    ApplyMotorForce(leftTrackWheels, left);
    ApplyMotorForce(rightTrackWheels, right);
    // The distance includes height. With three waypoints, index 2 wraps to 0, and the new target
    // steers from the next step.
    if (glm::length(target->Position() - Object().Position()) < waypointDistanceThreshold)
        currentWaypointIndex = (currentWaypointIndex + 1) % static_cast<int>(waypoints.size());
}

void TankVehicle::ControlSpeed() {
    engine::RigidBody* body = rb.Get();
    if (!body) return;
    engine::Vec3 v = body->Velocity();
    CurrentSpeed = glm::length(v);
    if (CurrentSpeed > maxSpeed) {
        ApplyMotorForce(leftTrackWheels, 0);
        ApplyMotorForce(rightTrackWheels, 0);
        // Keeps the direction and shortens the length: a speed of 60 along one axis becomes 50 at
        // the default limit. Vertical motion counts too.
        body->SetVelocity(v / CurrentSpeed * maxSpeed);
    }
}

void TankVehicle::KeyboardDrive() {
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    auto held = [&](const char* key) { return input && input->KeyHeld(key); };
    float t = maxMotorTorque;
    bool w = held("W"), a = held("A"), s = held("S"), d = held("D");
    // Later rows win: a turn in place beats a forward curve, reverse beats everything.
    float left = 0, right = 0;
    if (w) left = t, right = t;
    // With torque 150, W and A together pass through 150/150 and 150/0 here, and end at 150/-150
    // in the A row below.
    if (w && a) left = t, right = 0;
    if (w && d) left = 0, right = t;
    if (a) left = t, right = -t;
    if (d) left = -t, right = t;
    if (s) left = -t, right = -t;
    currentThrottleLeft = left;
    currentThrottleRight = right;
    ApplyMotorForce(leftTrackWheels, left);
    ApplyMotorForce(rightTrackWheels, right);
}

void TankVehicle::TurnTurret(float dt) {
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    auto held = [&](const char* key) { return input && input->KeyHeld(key); };
    float yawInput = held("Right") ? 1.0f : held("Left") ? -1.0f : 0.0f;
    // This target starts at 0 and is never wrapped, so a turret placed at another yaw eases
    // towards 0 without any key held.
    turretTargetRotation += yawInput * turretSpeed * dt;
    // A turret or barrel already where it is laid is left alone: writing back the angles it was read
    // as would move it by their rounding, and every part on it would count as moved.
    if (engine::SceneObject* t = turret.Get()) {
        engine::Vec3 e = t->LocalEulerAngles();
        // Closes a fraction of the gap: damping 5 and a 0.02 s step give a tenth. The clamp stops
        // a long step from overshooting.
        float k = engine::Clamp(turretDamping * dt, 0.0f, 1.0f);
        float turn = engine::DeltaAngle(e.y, turretTargetRotation) * k;
        e.y += turn;
        if (turn != 0) t->SetLocalEulerAngles(e);
    }
    float pitchInput = held("Down") ? -1.0f : held("Up") ? 1.0f : 0.0f;
    // Up lowers the angle, so minElevation limits Up and maxElevation limits Down.
    barrelTargetRotation -= pitchInput * barrelSpeed * dt;
    barrelTargetRotation = engine::Clamp(barrelTargetRotation, minElevation, maxElevation);
    if (engine::SceneObject* b = barrel.Get()) {
        engine::Vec3 e = b->LocalEulerAngles();
        float k = engine::Clamp(barrelDamping * dt, 0.0f, 1.0f);
        // The limits are signed, so the angle read back must be signed too before the plain
        // subtraction below.
        float pitch = NormalizeAngle(e.x);
        float lift = (barrelTargetRotation - pitch) * k;
        e.x = pitch + lift;
        if (lift != 0) b->SetLocalEulerAngles(e);
    }
}

void TankVehicle::ShakeCamera(float dt) {
    if (shakeTimer <= 0) return;
    engine::SceneObject* cam = camera.Get();
    shakeTimer -= dt;
    if (shakeTimer > 0) {
        float roll = currentShakeAngle * std::sin(static_cast<float>(Time().time) * shakeSpeed);
        if (cam) cam->SetLocalRotation(cameraRestRotation * engine::AngleAxis(roll, engine::Forward()));
        // At the defaults and a 0.02 s step the swing loses a tenth each time: 5, 4.5, 4.05
        // degrees. It never quite reaches zero, so the last step restores the rest pose outright.
        float k = shakeDuration > 0 ? engine::Clamp(dt / shakeDuration, 0.0f, 1.0f) : 1.0f;
        currentShakeAngle += (0 - currentShakeAngle) * k;
    } else {
        if (cam) cam->SetLocalRotation(cameraRestRotation);
        currentShakeAngle = 0;
    }
}

void TankVehicle::UpdateSmoke(float dt) {
    if (!engineStarted) {
        startupTimer += dt;
        // Startup ignores the throttle. Halfway through, the defaults give speed 4.75 and rate
        // 22.5.
        float k = startupDuration > 0 ? engine::Clamp(startupTimer / startupDuration, 0.0f, 1.0f) : 1.0f;
        currentSpeed = fullSpeed + (idleSpeed - fullSpeed) * k;
        currentRate = fullRate + (idleRate - fullRate) * k;
        if (k >= 1) engineStarted = true;
    } else {
        float t = maxMotorTorque;
        // Negative throttle counts as zero, so reversing smokes like idling and a turn in place
        // counts as half load.
        auto share = [&](float throttle) { return t != 0 ? engine::Clamp(throttle / t, 0.0f, 1.0f) : 0.0f; };
        float load =
            engine::Clamp((share(currentThrottleLeft) + share(currentThrottleRight)) * 0.5f, 0.0f, 1.0f);
        float k = engine::Clamp(5 * dt, 0.0f, 1.0f);
        currentSpeed += (idleSpeed + (fullSpeed - idleSpeed) * load - currentSpeed) * k;
        currentRate += (idleRate + (fullRate - idleRate) * load - currentRate) * k;
    }
    if (engine::render::ParticleEmitter* smoke = exhaustSmoke.Get()) {
        smoke->SetStartSpeed(currentSpeed);
        smoke->SetEmissionRate(currentRate);
    }
}

// Shell, recoil and muzzle effects are independent: without a barrel exit or template the rest
// still happens.
void TankVehicle::Fire() {
    if (engine::SceneObject* exit = barrelExit.Get(); exit && !bulletTemplate.empty()) {
        engine::SceneObject* bullet = GetScene().Spawn(bulletTemplate, exit->Position(), exit->Rotation());
        // As an impulse, this adds bulletSpeed divided by the body's mass to the velocity.
        if (bullet)
            if (auto* body = bullet->Get<engine::RigidBody>())
                body->AddForce(exit->Forward() * bulletSpeed, engine::ForceMode::Impulse);
    }
    if (engine::RigidBody* body = turretBody.Get())
        if (engine::SceneObject* at = forcePoint.Get())
            body->AddForceAtPosition(-at->Forward() * blowbackForce, at->Position(),
                                     engine::ForceMode::Impulse);
    for (const auto& h : particleSystems)
        if (engine::render::ParticleEmitter* p = h.Get()) p->Play();
    // Restarts the shake at full strength even if one is still running.
    shakeTimer = shakeDuration;
    currentShakeAngle = shakeAmount;
}

void TankVehicle::LaunchMissile() {
    engine::SceneObject* at = launchPoint.Get();
    if (!at || missileTemplate.empty()) return;
    engine::SceneObject* missile = GetScene().Spawn(missileTemplate, at->Position(), at->Rotation());
    if (!missile) return;
    // ATGM reads its target on each physics step, so setting it after the spawn is enough. With no
    // target, its step returns before steering or setting velocity.
    if (auto* seeker = missile->Get<ATGM>()) seeker->target = ATGMTarget;
}

}  // namespace game
