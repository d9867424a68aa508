// The player's attack helicopter, flown with the drone's two on-screen sticks: collective and yaw on the
// left stick, cyclic pitch and roll on the right. The engine spools up over engineStartupTime once
// started (key E or the scene); lift acts along the rotor axis and scales with the engine; the tail
// rotor's yaw authority fades with forward speed and is gone at 50 m/s. The blades droop at rest and
// take more angle of attack with the collective; the cockpit sticks and lever follow the controls. Two
// tubes fire rockets in turn (second tube first) from a HUD button or key R. A finger off the sticks looks
// around from the pilot's seat.
//
// Angles are degrees; attitudes the local Euler angles the scene graph reports.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class RigidBody;
namespace ui {
class Joystick;
class Slider;
}  // namespace ui
namespace render {
class Camera;
class ParticleEmitter;
}  // namespace render
namespace audio {
class SoundSource;
}
}  // namespace engine

namespace game {

class Helicopter : public engine::Component {
public:
    engine::Handle<engine::ui::Joystick> thrust_yaw_joystick;  // vertical = collective, horizontal = yaw
    engine::Handle<engine::ui::Joystick> pitch_roll_joystick;  // vertical = pitch, horizontal = roll
    engine::Handle<engine::SceneObject> rotor, tailRotor;
    std::vector<engine::Handle<engine::SceneObject>> rotorBlade;
    engine::Handle<engine::ui::Slider> rotorDroop, rotorAOA;  // current droop and angle of attack
    engine::Handle<engine::RigidBody> rb;
    float rotationSpeed = 0;       // degrees per second
    float maxRotationSpeed = 720;  // degrees per second
    float engineStartupTime = 5;   // s
    float maxDroop = 15;
    float maxAOA = 15, minAOA = 3;
    float maxLiftForce = 500;
    float maxYawTorque = 150;
    bool engineOn = false;
    bool canLook = true;
    float minThrust = 0.15f;
    float engineProgress = 0;  // 0..1
    float stabilizationStrengthPitch = 1, stabilizationStrengthRoll = 1;
    std::vector<engine::Quat> initialRotations;
    engine::Quat initialRotationFlightStick = engine::Identity();
    engine::Quat initialRotationCollective = engine::Identity();
    std::vector<engine::Handle<engine::SceneObject>>
        flightSticks;  // the first is animated, the second copies
    engine::Handle<engine::SceneObject> collective;
    float sensitivity = 1;
    float roll_force = 10, pitch_force = 10;
    bool invertPitch = false;
    std::string rocket;       // rocket template fired from both tubes
    int rocketTubeIndex = 1;  // tube of the next shot: 0 the first, 1 the second
    engine::Handle<engine::SceneObject> rocketOrigin_1, rocketOrigin_2;  // muzzles; +z is the launch axis
    std::vector<engine::Handle<engine::render::ParticleEmitter>> rocketLaunchFX_1, rocketLaunchFX_2;
    float rocketForce = 0;
    float blowBackForce = 0;  // recoil torque impulse about the right axis
    int rocketsLeft = 0;
    engine::Handle<engine::audio::SoundSource> audioSource1;
    std::string shotSound;
    engine::Vec2 lookTouchStart{0}, lookTouchDelta{0};
    bool isLooking = false;
    float lookSensitivity = 0.2f;  // degrees per pixel
    engine::Handle<engine::render::Camera> playerCamera;
    float minPitch = -80, maxPitch = 80;
    float yaw = 0, pitch = 0;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

    // Fires the next rocket (bound to the HUD's fire button and the key R).
    void LaunchRocket();
    // Starts the engine (the HUD's engine button on a touch screen; the key E on a keyboard).
    void StartEngine() { engineOn = true; }
    // Self-levelling torques toward level roll and pitch, scaled by how far each has gone.
    void Stabilization(float distanceZ, float distanceX);
    void ApplyDroopAndAOA();
    void InstrumentsAdjustment(float dt);
    void HandleLook();

    // The collective actually applied: never below minThrust.
    float Collective() const;

    static void Describe(engine::Describer<Helicopter>& d);

private:
    void Launch(engine::SceneObject* origin,
                const std::vector<engine::Handle<engine::render::ParticleEmitter>>& fx);
};

}  // namespace game
