/*
 * The physics step does the driving, turret and barrel motion, camera shake, exhaust and held-key
 * firing, while the frame callback handles only the view and zoom presses. Driving stores the
 * track throttles that SmokeControls reads later in the same step as engine load. Keys move target
 * angles, and the turret and barrel ease after them. Fire starts a shake that CameraShake plays
 * out over the following steps. Each weapon keeps its own last shot time, so their intervals run
 * independently.
 */
#include "Scripts/vehicles/Tank.h"

#include <cmath>

#include "Scripts/shared/Angles.h"
#include "Scripts/targets/ATGM.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::SceneObject;

void Tank::Describe(engine::Describer<Tank>& d) {
    d.Field("maxMotorTorque", &Tank::maxMotorTorque)
        .Field("leftTrackWheels", &Tank::leftTrackWheels)
        .Field("rightTrackWheels", &Tank::rightTrackWheels)
        .Field("turretBody", &Tank::turretBody)
        .Field("forcePoint", &Tank::forcePoint)
        .Field("blowbackForce", &Tank::blowbackForce)
        .Field("particleSystems", &Tank::particleSystems)
        .Field("isShooter", &Tank::isShooter)
        .Field("turretSource", &Tank::turretSource)
        .Field("turret", &Tank::turret)
        .Field("turretSpeed", &Tank::turretSpeed)
        .Field("turretDamping", &Tank::turretDamping)
        .Field("barrel", &Tank::barrel)
        .Field("barrelSpeed", &Tank::barrelSpeed)
        .Field("barrelDamping", &Tank::barrelDamping)
        .Field("minElevation", &Tank::minElevation)
        .Field("maxElevation", &Tank::maxElevation)
        .Field("turretTargetRotation", &Tank::turretTargetRotation)
        .Field("barrelTargetRotation", &Tank::barrelTargetRotation)
        .Field("fireRate", &Tank::fireRate)
        .Field("fireATGMRate", &Tank::fireATGMRate)
        .Field("bulletTemplate", &Tank::bulletTemplate)
        .Field("barrelExit", &Tank::barrelExit)
        .Field("bulletSpeed", &Tank::bulletSpeed)
        .Field("camera", &Tank::camera)
        .Field("shakeAmount", &Tank::shakeAmount)
        .Field("shakeSpeed", &Tank::shakeSpeed)
        .Field("shakeDuration", &Tank::shakeDuration)
        .Field("missileTemplate", &Tank::missileTemplate)
        .Field("launchPoint", &Tank::launchPoint)
        .Field("ATGMTarget", &Tank::ATGMTarget)
        .Field("exhaustSmoke", &Tank::exhaustSmoke)
        .Field("idleSpeed", &Tank::idleSpeed)
        .Field("fullSpeed", &Tank::fullSpeed)
        .Field("idleRate", &Tank::idleRate)
        .Field("fullRate", &Tank::fullRate)
        .Field("startupDuration", &Tank::startupDuration)
        .Field("commanderCamera", &Tank::commanderCamera)
        .Field("turretCamera", &Tank::turretCamera)
        .Field("commanderCameraZooms", &Tank::commanderCameraZooms)
        .Field("turretCameraZooms", &Tank::turretCameraZooms)
        .Field("currentZoomCommander", &Tank::currentZoomCommander)
        .Field("currentZoomTurret", &Tank::currentZoomTurret)
        .Field("mouseSensitivity", &Tank::mouseSensitivity)
        .Field("clampAngle", &Tank::clampAngle)
        .Field("fireRateMG", &Tank::fireRateMG)
        .Field("range", &Tank::range)
        .Field("hitMask", &Tank::hitMask)
        .Field("muzzleFlash", &Tank::muzzleFlash)
        .Field("firePoint", &Tank::firePoint)
        .Field("MGSource", &Tank::MGSource)
        .Field("hitEffectMG", &Tank::hitEffectMG);
    d.Method("Fire", &Tank::Fire)
        .Method("ShootMG", &Tank::ShootMG)
        .Method("LaunchMissile", &Tank::LaunchMissile)
        .Method("TriggerShake", &Tank::TriggerShake)
        .Method("Breaks", &Tank::Breaks)
        .Method("NextZoom", &Tank::NextZoom);
}

void Tank::OnFirstFrame() {
    rb = engine::HandleTo(Object().Get<engine::RigidBody>());
    // These starting rotations are the base onto which the commander look and the shake are later
    // composed, so they must be read before either one turns a camera.
    if (SceneObject* c = commanderCamera.Get()) baseRotation = c->LocalRotation();
    if (SceneObject* c = camera.Get()) cameraRestRotation = c->LocalRotation();
    // The exhaust begins at its full-load values, and the startup phase in SmokeControls brings it
    // down to idle.
    currentSpeed = fullSpeed;
    currentRate = fullRate;
}

void Tank::ApplyMotorForce(const WheelList& wheels, float force) {
    for (const auto& h : wheels)
        if (engine::Wheel* w = h.Get()) w->motorTorque = force;
}

void Tank::ApplyMotorBreakForce(const WheelList& wheels, float force) {
    for (const auto& h : wheels)
        if (engine::Wheel* w = h.Get()) w->brakeTorque = force;
}

// Works through wheel damping and tyre stiffness and leaves brakeTorque alone. The values are
// assigned, not scaled, so repeated calls add nothing.
void Tank::Breaks() {
    for (const WheelList* side : {&leftTrackWheels, &rightTrackWheels})
        for (const auto& h : *side)
            if (engine::Wheel* w = h.Get()) {
                w->wheelDampingRate = 100;
                w->sidewaysStiffness = 1.5f;
                w->forwardStiffness = 1;
            }
}

void Tank::OnPhysicsStep() {
    const float dt = Time().fixedDeltaTime;
    Driving();
    HandleTurretRotation(dt);
    HandleBarrelElevation(dt);
    CameraShake(dt);
    SmokeControls(dt);
    const SceneObject* commander = commanderCamera.Get();
    // Mouse movement made while another view is active is not added to the commander's angles, so
    // that view does not jump when it is chosen again.
    if (commander && commander->ActiveSelf()) CommanderCameraRotation(dt);

    auto* input = engine::input::InputSystem::Of(GetRuntime());
    // This return sits below the motion calls, so without an input system the turret still
    // settles, a shake still ends and the smoke still runs.
    if (!input) return;
    // Game time sums 0.02 s steps that are not exact in binary, so an interval is allowed a hair
    // short: otherwise a 0.5 s gun would fire every 26 steps instead of every 25.
    const double now = Time().time;
    // The last shot times start at zero, so a weapon first becomes ready when game time reaches
    // its interval, 0.5 s for the main gun by default.
    auto due = [&](double last, float interval) { return now - last >= interval - 1e-6; };
    if (input->KeyHeld("Space") && isShooter && due(lastFireTime, fireRate)) {
        lastFireTime = now;
        Fire();
    }
    // isShooter gates the main gun and the missile but not this weapon.
    if (input->KeyHeld("Right Alt") && due(lastFireTimeMG, fireRateMG)) {
        lastFireTimeMG = now;
        ShootMG();
    }
    if (input->KeyHeld("M") && isShooter && due(lastATGMTime, fireATGMRate)) {
        // The interval is spent even if LaunchMissile finds no launch point or template.
        lastATGMTime = now;
        LaunchMissile();
    }
}

void Tank::OnFrame() {
    // The view keys are presses, read once per frame after the input is sampled, so a frame with two
    // physics steps cannot skip a zoom step.
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    if (!input) return;
    SceneObject* gunner = turretCamera.Get();
    SceneObject* cmd = commanderCamera.Get();
    if (input->KeyPressed("1")) {
        if (cmd) cmd->SetActive(false);
        if (gunner) gunner->SetActive(true);
    }
    // If both view keys are pressed in one frame, this later block decides and the commander view
    // stays on.
    if (input->KeyPressed("2")) {
        if (cmd) cmd->SetActive(true);
        if (gunner) gunner->SetActive(false);
    }
    // Handled after the view keys, so a zoom pressed in the same frame as a switch applies to the
    // newly chosen view.
    if (input->KeyPressed("X")) NextZoom();
}

void Tank::Driving() {
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    auto held = [&](const char* key) { return input && input->KeyHeld(key); };
    const float m = maxMotorTorque;
    // Later rows win: a pivot beats driving straight, D beats A, reverse beats everything.
    float left = 0, right = 0;
    if (held("W")) left = m, right = m;
    if (held("A")) left = m, right = -m;
    if (held("D")) left = -m, right = m;
    if (held("S")) left = -m, right = -m;
    // Kept with their signs for SmokeControls. With no key held both are zero, and that zero must
    // still reach the wheels to take the previous torque off.
    currentThrottleLeft = left;
    currentThrottleRight = right;
    ApplyMotorForce(leftTrackWheels, left);
    ApplyMotorForce(rightTrackWheels, right);
}

void Tank::HandleTurretRotation(float dt) {
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    auto held = [&](const char* key) { return input && input->KeyHeld(key); };
    // Right wins when both keys are held.
    const float command = held("Right") ? 1.0f : held("Left") ? -1.0f : 0.0f;
    turretTargetRotation += command * turretSpeed * dt;
    if (SceneObject* t = turret.Get()) {
        engine::Vec3 e = t->LocalEulerAngles();
        // The target is never wrapped, so plain subtraction could misjudge the turn: a reading of
        // 10 against a target of 370 is the same heading, yet the difference would be 360. With
        // damping 5 and a 0.02 s step, a tenth of the remaining gap is closed each time.
        e.y += engine::Clamp(turretDamping * dt, 0.0f, 1.0f) * engine::DeltaAngle(e.y, turretTargetRotation);
        t->SetLocalEulerAngles(e);
    }
}

void Tank::HandleBarrelElevation(float dt) {
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    auto held = [&](const char* key) { return input && input->KeyHeld(key); };
    const float command = held("Down") ? -1.0f : held("Up") ? 1.0f : 0.0f;
    // The command is subtracted, so Up lowers this angle and Down raises it. Clamping the target
    // rather than the barrel means a key held at a limit stores no extra travel to undo.
    barrelTargetRotation =
        engine::Clamp(barrelTargetRotation - command * barrelSpeed * dt, minElevation, maxElevation);
    if (SceneObject* b = barrel.Get()) {
        engine::Vec3 e = b->LocalEulerAngles();
        // The target is a signed angle, so the reading must be on the same scale before blending.
        // A reading of 355 means -5, and blending from 355 would swing the barrel the long way
        // round.
        const float x = NormalizeAngle(e.x);
        e.x = x + (barrelTargetRotation - x) * engine::Clamp(barrelDamping * dt, 0.0f, 1.0f);
        b->SetLocalEulerAngles(e);
    }
}

// A shot during a running shake restarts it at full strength; shakes do not add up.
void Tank::TriggerShake() {
    shakeTimer = shakeDuration;
    currentShakeAngle = shakeAmount;
}

void Tank::CameraShake(float dt) {
    // Once the timer has run out, the final branch has already restored the rest rotation, and
    // from then on this method leaves the camera alone.
    if (shakeTimer <= 0) return;
    SceneObject* cam = camera.Get();
    shakeTimer -= dt;
    if (shakeTimer > 0) {
        const float roll = currentShakeAngle * std::sin(static_cast<float>(Time().time) * shakeSpeed);
        if (cam) cam->SetLocalRotation(cameraRestRotation * engine::AngleAxis(roll, engine::Forward()));
        // The decay compounds: with 0.02 s steps and a duration of 0.2 s, each step keeps 90
        // percent, so 5 degrees becomes 4.5, then 4.05. It never reaches zero by itself, so the
        // last step clears it.
        const float k = shakeDuration > 0 ? engine::Clamp(dt / shakeDuration, 0.0f, 1.0f) : 1.0f;
        currentShakeAngle *= 1 - k;
    } else {
        if (cam) cam->SetLocalRotation(cameraRestRotation);
        currentShakeAngle = 0;
    }
}

void Tank::SmokeControls(float dt) {
    if (!engineStarted) {
        startupTimer += dt;
        // During startup the throttle is ignored and the values run linearly from full to idle.
        // Halfway through, the default speed is 8 - 6.5 * 0.5 = 4.75 and the rate is 22.5.
        const float t =
            startupDuration > 0 ? engine::Clamp(startupTimer / startupDuration, 0.0f, 1.0f) : 1.0f;
        currentSpeed = fullSpeed + (idleSpeed - fullSpeed) * t;
        currentRate = fullRate + (idleRate - fullRate) * t;
        if (t >= 1) engineStarted = true;
    } else {
        const float m = maxMotorTorque;
        // A negative throttle counts as zero load. Driving straight ahead gives (1 + 1) / 2 = 1,
        // and a pivot gives (1 + 0) / 2 = 0.5. The zero test avoids dividing by a zero maximum
        // torque.
        auto share = [&](float throttle) { return m != 0 ? engine::Clamp(throttle / m, 0.0f, 1.0f) : 0.0f; };
        const float c =
            engine::Clamp((share(currentThrottleLeft) + share(currentThrottleRight)) / 2, 0.0f, 1.0f);
        const float k = engine::Clamp(5 * dt, 0.0f, 1.0f);
        currentSpeed += k * (idleSpeed + (fullSpeed - idleSpeed) * c - currentSpeed);
        currentRate += k * (idleRate + (fullRate - idleRate) * c - currentRate);
    }
    if (auto* smoke = exhaustSmoke.Get()) {
        smoke->SetStartSpeed(currentSpeed);
        smoke->SetEmissionRate(currentRate);
    }
}

void Tank::CommanderCameraRotation(float dt) {
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    if (!input) return;
    const float mx = input->Axis("Mouse X"), my = input->Axis("Mouse Y");
    yRotation += mx * mouseSensitivity * dt;
    // Only the pitch is limited; the yaw may turn through full circles.
    xRotation = engine::Clamp(xRotation - my * mouseSensitivity * dt, -clampAngle, clampAngle);
    // The order matters: yaw turns about the base rotation's up axis and pitch about the already
    // yawed right axis. Swapping them would tilt the horizon when looking up and sideways.
    if (SceneObject* c = commanderCamera.Get())
        c->SetLocalRotation(baseRotation * engine::AngleAxis(yRotation, engine::Up()) *
                            engine::AngleAxis(xRotation, engine::Right()));
}

void Tank::NextZoom() {
    auto step = [](SceneObject* view, const std::vector<int>& zooms, int& index) {
        if (!view || !view->ActiveSelf() || zooms.empty()) return;
        // The index advances before it is used, so with three zooms starting at 0 the presses
        // select 1, 2, then 0. An inactive view keeps its index.
        index = (index + 1) % static_cast<int>(zooms.size());
        if (auto* cam = view->Get<engine::render::Camera>())
            cam->SetFieldOfView(static_cast<float>(zooms[index]));
    };
    step(commanderCamera.Get(), commanderCameraZooms, currentZoomCommander);
    step(turretCamera.Get(), turretCameraZooms, currentZoomTurret);
}

// The parts are independent: a missing shell template or barrel exit does not stop the recoil,
// muzzle effects, sound or shake.
void Tank::Fire() {
    if (SceneObject* exit = barrelExit.Get(); exit && !bulletTemplate.empty()) {
        // The launch is an impulse, so the speed gained is bulletSpeed divided by the shell's
        // mass: 100 on a mass of 10 adds 10 m/s.
        SceneObject* shell = GetScene().Spawn(bulletTemplate, exit->Position(), exit->Rotation());
        if (!shell)
            engine::log::Warning("tank " + Object().Name() + ": no shell template \"" + bulletTemplate +
                                 "\"");
        else if (auto* body = shell->Get<engine::RigidBody>())
            body->AddForce(exit->Forward() * bulletSpeed, engine::ForceMode::Impulse);
    }
    // The push runs against the firing direction, and because it acts at a point, an offset from
    // the centre of mass also rocks the body.
    if (engine::RigidBody* body = turretBody.Get())
        if (SceneObject* at = forcePoint.Get())
            body->AddForceAtPosition(-at->Forward() * blowbackForce, at->Position(),
                                     engine::ForceMode::Impulse);
    for (const auto& h : particleSystems)
        if (auto* p = h.Get()) p->Play();
    if (auto* source = turretSource.Get()) source->Play();
    TriggerShake();
}

void Tank::ShootMG() {
    // Flash and sound come before the checks, so they play even when the ray hits nothing or
    // cannot be cast.
    if (auto* flash = muzzleFlash.Get()) flash->Play();
    if (auto* source = MGSource.Get()) source->Play();
    SceneObject* from = firePoint.Get();
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!from || !world) return;
    auto hit = world->Raycast(from->Position(), from->Forward(), range, hitMask);
    if (!hit || hitEffectMG.empty()) return;
    engine::Quat facing = engine::LookRotation(hit->normal);
    if (SceneObject* fx = GetScene().Spawn(hitEffectMG, hit->point, facing)) GetScene().Destroy(fx, 5);
}

void Tank::LaunchMissile() {
    SceneObject* at = launchPoint.Get();
    if (!at || missileTemplate.empty()) return;
    SceneObject* missile = GetScene().Spawn(missileTemplate, at->Position(), at->Rotation());
    if (!missile) {
        engine::log::Warning("tank " + Object().Name() + ": no missile template \"" + missileTemplate + "\"");
        return;
    }
    // The target is handed over after spawning, and only if the spawned object carries an ATGM
    // component; without one it still flies off unguided by this class.
    if (auto* seeker = missile->Get<ATGM>()) seeker->target = ATGMTarget;
}

}  // namespace game
