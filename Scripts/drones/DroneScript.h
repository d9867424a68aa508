// The player's FPV kamikaze drone: turns the two on-screen sticks into thrust and torques in one of three
// flight modes (Basic, Acro, Acro+) every physics step, and drives the drone's HUD: attitude images, the
// artificial horizon, rotor, battery, signal and mission-time readouts, the blinking low-battery sign,
// crosshairs, rotor spin, motor sound and the jamming distortion of the video feed.
//
// Angles are degrees; attitudes are the local Euler angles in [0, 360) the scene graph reports, with
// positive x pitching the nose down, positive z raising the right side and positive y turning right.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Scripts/drones/MultirotorFlight.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class RigidBody;
namespace ui {
class Joystick;
class TextLabel;
}  // namespace ui
namespace render {
class GlitchEffect;
class ParticleEmitter;
}  // namespace render
namespace audio {
class SoundSource;
}
}  // namespace engine

namespace game {

class DroneController;
class MissionScript;
class Freeplay;

class DroneScript : public engine::Component {
public:
    // ---- warhead (the strike rules) ----
    float penetrationDistance = 1;  // m, length of the penetration ray
    float explosiveYield = 10;      // m, radius of the debris pass
    float explosiveForce = 4;       // impulse and spin given to debris
    float lethalFrag = 4;           // m, lethal radius for moving soldiers
    float startleDistance = 10;     // m, startle radius for moving soldiers
    int droneDamage = 50;           // damage reported to a vehicle
    // One row per warhead index (0 is the menu's first warhead).
    std::vector<float> penetrationDistances, explosiveYields, explosiveForces, lethalFrags, startleDistances;
    std::vector<int> droneDamages;
    std::vector<engine::Handle<engine::SceneObject>> warheadModel;  // inactive until selected
    std::vector<std::string> explosions;                            // effect template per index

    // ---- flight ----
    engine::Handle<engine::ui::Joystick> throttle_yaw_joystick;  // vertical = throttle, horizontal = yaw
    engine::Handle<engine::ui::Joystick> pitch_roll_joystick;    // vertical = pitch, horizontal = roll
    engine::Handle<engine::RigidBody> rb;
    float throttle_force = 20;
    float yaw_force = 10;
    float pitch_force = 10;
    float roll_force = 10;
    float baseline_throttle = 2;
    float front_throttle = 2;
    engine::Handle<engine::SceneObject> pitch_Image, roll_Image;
    float negative_Rotation_Z = -50, positive_Rotation_Z = 50;
    float negative_Rotation_X = -10, positive_Rotation_X = 90;
    float roll_Stabilization_Force = 2, pitch_Stabilization_Force = 1.5f;
    float RotX = 0, RotZ = 0;
    engine::Handle<engine::SceneObject> lowBattery;
    float blinkingRate = 0.6f;  // s, half-period of the blink
    engine::Handle<engine::ui::TextLabel> timer;
    engine::Handle<engine::ui::TextLabel> rotorSpeedUI;
    engine::Handle<engine::ui::TextLabel> networkUI;
    engine::Handle<engine::ui::TextLabel> batteryUI;
    int rotorSpeed = 0;
    int networkStrength = 0;
    std::vector<engine::Handle<engine::SceneObject>> rotor;
    float rotorsSpeed = 100;                     // degrees per second
    float distorsionEffect = 0;                  // current jamming intensity, 0..1
    engine::Handle<engine::SceneObject> volume;  // the object "FPV PP"
    engine::Handle<engine::render::GlitchEffect> glitchEffect;
    engine::Handle<engine::SceneObject> bayraktar;   // the observation drone of the roster
    engine::Handle<engine::SceneObject> thisCamera;  // the drone's own FPV camera
    // Degrees, the template's tilt of thisCamera, found on the first frame (none before it).
    std::optional<float> cameraUptiltAsBuilt;
    engine::Handle<DroneController> droneController;
    float speed = 0;  // m/s at the start of the last step
    engine::Handle<engine::ui::TextLabel> callsign;
    engine::Handle<MissionScript> missionScript;
    engine::Handle<Freeplay> freeplayScript;
    engine::Handle<engine::Component> droneMP;  // the networked hit handler, multiplayer only
    float sensitivity = 1;
    bool invertPitch = false;
    // Shapes the sticks in Acro only; read from the store on the first frame, pushed by the settings panel.
    multirotor::AcroRates acroRates;
    float minPitch = 0.5f, maxPitch = 2;  // motor-sound pitch at zero and full throttle
    float pitchSmoothSpeed = 2;
    float targetPitch = 0;
    engine::Handle<engine::audio::SoundSource> audioSource1;
    std::vector<engine::Handle<engine::SceneObject>> crosshairImage, crosshairStripe;
    int flightModeIndex = 0;  // 0 Basic, 1 Acro, 2 Acro+
    std::vector<bool> flightModeCheck{false, false, false};
    engine::Handle<engine::SceneObject> tiltLine;
    std::vector<engine::Quat> initialChildRotations;
    std::vector<engine::Handle<engine::SceneObject>> childTransforms;

    // ---- warhead state ----
    bool penetration = false;
    engine::Handle<engine::SceneObject> penetrationOrigin;
    std::string explosion;  // the selected explosion effect template
    float explosionRadius = 0;
    float explosionMagnitude = 0;
    engine::Vec3 finalPosition{0};
    bool isExploded = false;
    float speedTreshold = 10;
    bool hasExploded = false;

    // ---- rocket tube (templates with isLauncher) ----
    bool isLauncher = false;
    std::string rocket;                                // rocket template
    engine::Handle<engine::SceneObject> rocketOrigin;  // muzzle; +z is the launch axis
    std::vector<engine::Handle<engine::render::ParticleEmitter>> rocketLaunchFX;
    float rocketForce = 0;    // launch impulse of the rocket
    float blowBackForce = 0;  // recoil torque impulse about the drone's right axis

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    // Decides from what was touched whether the warhead goes off, and resolves the detonation.
    void OnContactBegin(const engine::Contact& contact) override;

    // Selects a flight mode; indices outside 0..2 change nothing.
    void FlightModeChange(int index);
    // Shows crosshair variant `index` (1-based) and hides the others.
    void ChangeCrosshair(int index);
    // Centres both sticks and stops the drone.
    void ResetJoystick();
    void MainMenu();
    // Fires the template's rocket from its tube (bound to a HUD button); only a launcher template has one.
    void LaunchRocket();

    // Writes a jamming intensity into the glitch effect: jitter and colour drift follow it; the vertical
    // jump above 0.9 and the horizontal shake above 0.95 (below, they keep their last values).
    void Distorsion(float intensity);
    // The strongest jamming of every jammer in the scene at the drone's position, 0 when none reaches.
    float CalculateDistortionEffect();

    static void Describe(engine::Describer<DroneScript>& d);

    // ---- the detonation, in the order it runs ----
    void HandleExplosion(const engine::Contact& contact);
    // Soldiers and loose bodies near the drone.
    void InfantryCheck();
    // Looks straight ahead of the nose for an ammunition part.
    void RaycastPenetration();
    // Throws bricks and armour plates within the explosive yield.
    void DestructibleExplosion();
    // True when the hit was reported to the vehicle (which starts the kill feed).
    bool ApplyDamageToVehicle(class Vehicle* vehicle, const engine::Contact& contact);
    void ShowKillFeed();
    void MissionCheck();

private:
    void SelectWarhead();
    void FlyBasic();
    void FlyAcro();
    void FlyAcroPlus();
    // One step of a mode: Basic and Acro+ add the forward push, the attitude limits and self-levelling.
    void FlyMode(int mode, bool levelled);
    void ApplyModeSetup(int mode);
    void Thrust(float throttle, bool forward);
    void Torques(float yawStick, float pitchStick, float rollStick);
    multirotor::AttitudeLimits Limits() const;
    void ClampRotation();
    void Stabilization(float distanceZ, float distanceX);
    void ArtificialHorizonHandler();
    engine::Routine BatteryBlinker();
    engine::Routine Timer();
};

}  // namespace game
