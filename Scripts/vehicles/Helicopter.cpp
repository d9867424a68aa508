/*
 * Flies a helicopter in two rhythms. Each frame reads keys and touch, spools the engine and poses
 * the rotors and blades; each physics step turns the stick positions into forces and torques on
 * the body and eases the cockpit controls after them. engineProgress links the two: the frame code
 * raises it, and rotor speed, lift and yaw torque scale with it. The rest attitudes must be
 * recorded before any posing, since blades, sticks and lever are turned relative to them.
 */
#include "Scripts/vehicles/Helicopter.h"

#include <cmath>

#include "Scripts/drones/MultirotorFlight.h"
#include "Scripts/shared/Angles.h"
#include "Scripts/vehicles/Rocket.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;

// The recorded rest attitudes and the look-touch state are left out, because they are filled in
// while running.
void Helicopter::Describe(engine::Describer<Helicopter>& d) {
    d.Field("thrust_yaw_joystick", &Helicopter::thrust_yaw_joystick)
        .Field("pitch_roll_joystick", &Helicopter::pitch_roll_joystick)
        .Field("rotor", &Helicopter::rotor)
        .Field("tailRotor", &Helicopter::tailRotor)
        .Field("rotorBlade", &Helicopter::rotorBlade)
        .Field("rotorDroop", &Helicopter::rotorDroop)
        .Field("rotorAOA", &Helicopter::rotorAOA)
        .Field("rb", &Helicopter::rb)
        .Field("rotationSpeed", &Helicopter::rotationSpeed)
        .Field("maxRotationSpeed", &Helicopter::maxRotationSpeed)
        .Field("engineStartupTime", &Helicopter::engineStartupTime)
        .Field("maxDroop", &Helicopter::maxDroop)
        .Field("maxAOA", &Helicopter::maxAOA)
        .Field("minAOA", &Helicopter::minAOA)
        .Field("maxLiftForce", &Helicopter::maxLiftForce)
        .Field("maxYawTorque", &Helicopter::maxYawTorque)
        .Field("engineOn", &Helicopter::engineOn)
        .Field("canLook", &Helicopter::canLook)
        .Field("minThrust", &Helicopter::minThrust)
        .Field("engineProgress", &Helicopter::engineProgress)
        .Field("stabilizationStrengthPitch", &Helicopter::stabilizationStrengthPitch)
        .Field("stabilizationStrengthRoll", &Helicopter::stabilizationStrengthRoll)
        .Field("flightSticks", &Helicopter::flightSticks)
        .Field("collective", &Helicopter::collective)
        .Field("sensitivity", &Helicopter::sensitivity)
        .Field("roll_force", &Helicopter::roll_force)
        .Field("pitch_force", &Helicopter::pitch_force)
        .Field("invertPitch", &Helicopter::invertPitch)
        .Field("rocket", &Helicopter::rocket)
        .Field("rocketTubeIndex", &Helicopter::rocketTubeIndex)
        .Field("rocketOrigin_1", &Helicopter::rocketOrigin_1)
        .Field("rocketOrigin_2", &Helicopter::rocketOrigin_2)
        .Field("rocketLaunchFX_1", &Helicopter::rocketLaunchFX_1)
        .Field("rocketLaunchFX_2", &Helicopter::rocketLaunchFX_2)
        .Field("rocketForce", &Helicopter::rocketForce)
        .Field("blowBackForce", &Helicopter::blowBackForce)
        .Field("rocketsLeft", &Helicopter::rocketsLeft)
        .Field("audioSource1", &Helicopter::audioSource1)
        .Field("shotSound", &Helicopter::shotSound)
        .Field("lookSensitivity", &Helicopter::lookSensitivity)
        .Field("playerCamera", &Helicopter::playerCamera)
        .Field("minPitch", &Helicopter::minPitch)
        .Field("maxPitch", &Helicopter::maxPitch)
        .Field("yaw", &Helicopter::yaw)
        .Field("pitch", &Helicopter::pitch);
    // Exposed by name so that the HUD buttons can call them.
    d.Method("LaunchRocket", &Helicopter::LaunchRocket).Method("StartEngine", &Helicopter::StartEngine);
}

// Records the rest attitudes that later posing starts from. An empty blade slot still stores an
// identity rotation, which keeps initialRotations index for index with rotorBlade.
void Helicopter::OnFirstFrame() {
    initialRotations.clear();
    for (const auto& b : rotorBlade)
        initialRotations.push_back(b ? b->LocalRotation() : engine::Identity());
    if (!flightSticks.empty())
        if (SceneObject* s = flightSticks[0].Get()) initialRotationFlightStick = s->LocalRotation();
    if (SceneObject* c = collective.Get()) initialRotationCollective = c->LocalRotation();
}

// A centred, lowered or missing stick yields minThrust, so with the defaults a fully spooled
// engine still lifts with 0.15 * 500 = 75.
float Helicopter::Collective() const {
    const auto* ty = thrust_yaw_joystick.Get();
    return std::max(minThrust, ty ? ty->Vertical() : 0.0f);
}

// ---- engine and rotor visuals, every frame ----

void Helicopter::OnFrame() {
    const float dt = Time().deltaTime;
    // Presses and touch phases are read once per frame, after the input is sampled: a frame that runs
    // two physics steps must not fire twice or apply one finger movement twice.
    if (auto* input = engine::input::InputSystem::Of(GetRuntime())) {
        if (input->KeyPressed("R")) LaunchRocket();
        if (input->KeyPressed("E")) engineOn = true;
    }
    HandleLook();

    // Progress grows by the frame's share of the startup time: 0.02 s of 5 s adds 0.004. A startup
    // time of zero or less jumps straight to full and avoids the division.
    if (engineOn && engineProgress < 1 && engineStartupTime > 0)
        engineProgress = engine::Clamp(engineProgress + dt / engineStartupTime, 0.0f, 1.0f);
    else if (engineOn && engineStartupTime <= 0)
        engineProgress = 1;
    // Follows from engineProgress every frame, so a value set from outside is overwritten; half
    // progress gives 360 degrees per second at the default maximum. The tail rotor turns at twice
    // this rate.
    rotationSpeed = maxRotationSpeed * engine::Clamp(engineProgress, 0.0f, 1.0f);
    if (SceneObject* r = rotor.Get())
        r->SetLocalRotation(r->LocalRotation() * engine::AngleAxis(-rotationSpeed * dt, engine::Forward()));
    if (SceneObject* t = tailRotor.Get())
        t->SetLocalRotation(t->LocalRotation() * engine::AngleAxis(-2 * rotationSpeed * dt, engine::Right()));

    // With the defaults and the stick at rest, the angle of attack is 3 + 12 * 0.15 = 4.8 degrees.
    // The blades then droop 15 - 1.44 = 13.56 degrees with the engine off and bend the other way,
    // to -1.44, at full speed.
    const float aoa = minAOA + (maxAOA - minAOA) * engine::Clamp(Collective(), 0.0f, 1.0f);
    const float droop = engine::Clamp((1 - engineProgress) * maxDroop - 0.3f * aoa, -maxDroop, maxDroop);
    // The sliders carry both angles to ApplyDroopAndAOA, which reads them back, so they must be
    // set before that call. The angle of attack is stored negated.
    if (auto* s = rotorDroop.Get()) s->SetValueWithoutNotify(droop);
    if (auto* s = rotorAOA.Get()) s->SetValueWithoutNotify(-aoa);
    ApplyDroopAndAOA();
}

// Builds each blade's attitude afresh from its recorded rest rotation, so the angles do not pile
// up from frame to frame. A missing slider counts as an angle of zero.
void Helicopter::ApplyDroopAndAOA() {
    const auto* droop = rotorDroop.Get();
    const auto* aoa = rotorAOA.Get();
    const float d = droop ? droop->value : 0;
    const float a = aoa ? aoa->value : 0;
    for (size_t i = 0; i < rotorBlade.size() && i < initialRotations.size(); ++i)
        if (SceneObject* b = rotorBlade[i].Get())
            b->SetLocalRotation(initialRotations[i] * engine::AngleAxis(d, engine::Right()) *
                                engine::AngleAxis(a, engine::Forward()));
}

// ---- flight, every physics step ----

void Helicopter::OnPhysicsStep() {
    SceneObject& self = Object();
    const float dt = Time().fixedDeltaTime;
    const auto* ty = thrust_yaw_joystick.Get();
    const auto* pr = pitch_roll_joystick.Get();
    if (engine::RigidBody* body = rb.Get()) {
        // The force follows the body's own up direction, so tilting the helicopter turns part of
        // the lift into sideways or forward pull.
        body->AddForce(self.UpDir() * (engineProgress * Collective() * maxLiftForce));

        const float Y = ty ? ty->Horizontal() : 0;
        const float f = glm::dot(body->Velocity(), self.Forward());
        // At 25 m/s forward half the yaw torque remains; flying backward makes the term exceed 1,
        // and the clamp holds it at full.
        const float factor = engine::Clamp(1 - f / 50, 0.0f, 1.0f);
        body->AddTorque(self.UpDir() * (maxYawTorque * engineProgress * Y * factor));

        const float P = pr ? pr->Vertical() : 0;
        const float R = pr ? pr->Horizontal() : 0;
        // These torques act about the body's own axes, so the stick keeps its meaning at any
        // heading.
        body->AddRelativeTorque(engine::Right() * ((invertPitch ? -P : P) * pitch_force * sensitivity));
        body->AddRelativeTorque(-engine::Forward() * (R * roll_force * sensitivity));

        const Vec3 e = self.LocalEulerAngles();
        const float r = NormalizeAngle(e.z);
        const float p = NormalizeAngle(e.x);
        // Pitch is weighted unevenly: -15 degrees already counts as 1, while the positive side
        // needs 60 degrees for the same. Roll reaches 1 at 50 degrees either way. None of these is
        // capped here, so -30 degrees of pitch passes 2.
        const float dX = p < 0 ? std::fabs(p / -15) : p > 0 ? std::fabs(p) / 60 : 0;
        Stabilization(std::fabs(r) / 50, dX);
    }

    InstrumentsAdjustment(dt);
}

// Both the strengths and the distances go in roll first, then pitch; swapping either pair would
// level the wrong axis.
void Helicopter::Stabilization(float distanceZ, float distanceX) {
    if (engine::RigidBody* body = rb.Get())
        multirotor::Stabilization(*body, Object(), stabilizationStrengthRoll, stabilizationStrengthPitch,
                                  distanceZ, distanceX);
}

// Poses only the cockpit models and applies nothing to the body, so the flight does not depend on
// it.
void Helicopter::InstrumentsAdjustment(float dt) {
    const auto* ty = thrust_yaw_joystick.Get();
    const auto* pr = pitch_roll_joystick.Get();
    const float P = pr ? pr->Vertical() : 0, R = pr ? pr->Horizontal() : 0, T = ty ? ty->Vertical() : 0;
    SceneObject* stick = flightSticks.empty() ? nullptr : flightSticks[0].Get();
    if (stick) {
        engine::Quat target = initialRotationFlightStick * engine::QuatFromEuler({P * 15, R * 15, 0});
        // Each step covers 5 * dt of the remaining turn, a tenth at 0.02 s, so the stick eases
        // toward its target instead of snapping.
        stick->SetLocalRotation(engine::Nlerp(stick->LocalRotation(), target, 5 * dt));
    }
    if (SceneObject* lever = collective.Get()) {
        // The absolute value tilts the lever the same way whether the stick is pushed up or down,
        // by 10 degrees at a deflection of 1.
        engine::Quat target =
            initialRotationCollective * engine::AngleAxis(std::fabs(T * 10), engine::Right());
        lever->SetLocalRotation(engine::Nlerp(lever->LocalRotation(), target, 5 * dt));
    }
    // Runs after the first stick has moved, so both show the same attitude within one step.
    if (stick && flightSticks.size() > 1)
        if (SceneObject* second = flightSticks[1].Get()) second->SetLocalRotation(stick->LocalRotation());
}

void Helicopter::HandleLook() {
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    if (!input || input->TouchCount() == 0 || !canLook) return;
    const auto* ty = thrust_yaw_joystick.Get();
    const auto* pr = pitch_roll_joystick.Get();
    // A finger on a stick moves it; only a finger that leaves both sticks at rest turns the view.
    for (float v : {ty ? ty->Vertical() : 0.0f, ty ? ty->Horizontal() : 0.0f, pr ? pr->Vertical() : 0.0f,
                    pr ? pr->Horizontal() : 0.0f})
        if (v >= 0.05f) return;
    const engine::input::Touch& touch = input->GetTouch(0);
    using engine::input::TouchPhase;
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
        isLooking = false;
    } else if (touch.phase == TouchPhase::Began) {
        // Movement turns the view only after a touch start was seen here, so a finger that went
        // down while a stick was held off centre does not start a look.
        isLooking = true;
        lookTouchStart = touch.position;
    } else if (touch.phase == TouchPhase::Moved && isLooking) {
        lookTouchDelta = touch.delta;
        yaw += touch.delta.x * lookSensitivity;
        // A vertical movement of 50 pixels changes the pitch by 10 degrees at the default
        // sensitivity. Pitch is clamped to its limits, while yaw may grow without bound.
        pitch = engine::Clamp(pitch - touch.delta.y * lookSensitivity, minPitch, maxPitch);
        if (auto* cam = playerCamera.Get()) cam->Object().SetEulerAngles({pitch, yaw, 0});
    }
}

// ---- rockets ----

void Helicopter::LaunchRocket() {
    // Both the key and the HUD button come through here, so this one check covers an empty load
    // for either.
    if (rocketsLeft < 1) return;
    engine::log::Info("LAUNCHED");
    rocketsLeft -= 1;
    if (auto* source = audioSource1.Get(); source && !shotSound.empty()) source->PlayOneShot(shotSound);
    // Flipping the index after each shot alternates the tubes; a value other than 0 selects the
    // second.
    if (rocketTubeIndex == 0) {
        Launch(rocketOrigin_1.Get(), rocketLaunchFX_1);
        rocketTubeIndex = 1;
    } else {
        Launch(rocketOrigin_2.Get(), rocketLaunchFX_2);
        rocketTubeIndex = 0;
    }
    // The kick is an impulse, applied once per shot and independent of frame time, and is the same
    // for both tubes.
    if (engine::RigidBody* body = rb.Get())
        body->AddTorque(Object().RightDir() * blowBackForce, engine::ForceMode::Impulse);
}

void Helicopter::Launch(SceneObject* origin,
                        const std::vector<engine::Handle<engine::render::ParticleEmitter>>& fx) {
    // The muzzle supplies both the position and the launch direction, so without one there is
    // nothing to aim with.
    if (!origin) {
        engine::log::Warning("helicopter " + Object().Name() +
                             ": a rocket tube has no muzzle; nothing launched");
        return;
    }
    SceneObject* launched = GetScene().Spawn(rocket, origin->Position(), origin->Rotation());
    if (!launched) {
        engine::log::Warning("helicopter " + Object().Name() + ": no rocket template \"" + rocket + "\"");
        return;
    }
    // As an impulse, rocketForce divided by the rocket's mass is the speed gained: 100 on 10 kg
    // adds 10 m/s. A template without a body still appears but gets no push.
    if (auto* body = launched->Get<engine::RigidBody>())
        body->AddForce(origin->Forward() * rocketForce, engine::ForceMode::Impulse);
    // Reached only after a successful spawn, so a failed launch shows no muzzle effects.
    for (const auto& e : fx)
        if (auto* emitter = e.Get()) emitter->Play();
}

}  // namespace game
