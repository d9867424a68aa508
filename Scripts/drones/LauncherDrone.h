// The rocket-launcher drone: a multirotor that never crashes into its target. It flies like the kamikaze
// drone in Basic mode (with its own gains and its template's damping), carries two rocket tubes on a
// tilting assembly, fires a rocket on every press of its launch button and, once they are spent, offers
// a Next button that hands the view to the observation drone and removes the launcher.
//
// Angles are degrees; attitudes the local Euler angles in [0, 360) the scene graph reports, with positive
// x pitching the nose down and positive z raising the right side.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class RigidBody;
namespace ui {
class Joystick;
class Slider;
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
class KillFeed;

class LauncherDrone : public engine::Component {
public:
    // ---- flight and HUD, as the kamikaze drone's ----
    engine::Handle<engine::ui::Joystick> throttle_yaw_joystick;  // vertical = throttle, horizontal = yaw
    engine::Handle<engine::ui::Joystick> pitch_roll_joystick;    // vertical = pitch, horizontal = roll
    engine::Handle<engine::RigidBody> rb;
    float throttle_force = 20;
    float yaw_force = 10;
    float pitch_force = 10;
    float roll_force = 10;
    float baseline_throttle = 2;
    float front_throttle = 2;
    engine::Handle<engine::SceneObject> pitch_Image, roll_Image;  // not turned on this airframe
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
    engine::Handle<engine::ui::TextLabel> callsign;
    engine::Handle<MissionScript> missionScript;
    engine::Handle<Freeplay> freeplayScript;
    float sensitivity = 1;
    bool invertPitch = false;
    float minPitch = 0.5f, maxPitch = 2;  // motor-sound pitch at zero and full throttle
    float pitchSmoothSpeed = 2;
    float targetPitch = 0;
    engine::Handle<engine::audio::SoundSource> audioSource1;
    std::vector<engine::Handle<engine::SceneObject>> crosshairImage, crosshairStripe;
    engine::Handle<engine::SceneObject> tiltLine;
    std::vector<engine::Quat> initialChildRotations;
    std::vector<engine::Handle<engine::SceneObject>> childTransforms;

    // ---- the launcher ----
    std::vector<engine::Handle<engine::SceneObject>> warheadModel;  // rocket shown per armament index
    // The match manager on the object "Game Manager", when the scene has one.
    engine::Handle<engine::Component> manager;
    std::string rocket;                // the selected rocket's template
    std::vector<std::string> rockets;  // rocket template per armament index
    int rocketTubeIndex = 1;           // tube of the next shot: 1 the second tube, 0 the first
    engine::Handle<engine::SceneObject> rocketOrigin_1, rocketOrigin_2;  // muzzles; +z is the launch axis
    std::vector<engine::Handle<engine::render::ParticleEmitter>> rocketLaunchFX_1, rocketLaunchFX_2;
    float rocketForce = 0;    // launch impulse of a rocket
    float blowBackForce = 0;  // recoil torque impulse about the drone's right axis
    int rocketsLeft = 0;
    engine::Handle<engine::SceneObject> tubeTransform;  // the tilting tube assembly, optional
    engine::Handle<engine::ui::Slider> pitchSlider;     // tube elevation, degrees
    engine::Handle<engine::SceneObject> launchButton, nextButton;
    engine::Handle<KillFeed> killfeed;          // the launcher display's own feed, where rocket hits report
    std::string shotSound;                      // clip played on every shot
    engine::Handle<engine::Component> droneMP;  // the networked drone handler, multiplayer only

    void OnFirstFrame() override;
    void OnPhysicsStep() override;

    // Fires the next rocket (bound to the launch button).
    void LaunchRocket();
    // Sets the tube assembly's local pitch to `value` degrees, keeping its yaw and roll.
    void UpdateTubePitch(float value);
    // Hands the view to the observation drone and removes the launcher (bound to the Next button).
    void SwitchToRecon();
    // Shows crosshair variant `index` (1-based) and hides the others.
    void ChangeCrosshair(int index);
    void MainMenu();
    void MissionCheck();
    // Writes a jamming intensity into the glitch effect.
    void Distorsion(float intensity);
    float CalculateDistortionEffect();

    static void Describe(engine::Describer<LauncherDrone>& d);

private:
    void SelectRocket();
    void Launch(engine::SceneObject* origin,
                const std::vector<engine::Handle<engine::render::ParticleEmitter>>& fx);
    engine::Routine BatteryBlinker();
    engine::Routine Timer();
};

}  // namespace game
