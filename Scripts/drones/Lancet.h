// The loitering munition ("LANCET", "SWITCHBLADE"): a winged munition that hangs where it was put until
// launched, then flies along its nose at steadily growing speed, turns toward the point the player taps
// (up to `maxTurnRate` degrees at the screen edge), never rolls, and goes off on its first contact with
// anything. Its blast is the kamikaze warhead's three passes with the template's own values.
//
// Angles are degrees; attitudes the Euler angles in [0, 360) the scene graph reports, positive x pitching
// the nose down and positive y turning right. Screen points are pixels, origin bottom left, y up.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class RigidBody;
namespace ui {
class Slider;
class TextLabel;
}  // namespace ui
namespace render {
class GlitchEffect;
}
namespace audio {
class SoundSource;
}
}  // namespace engine

namespace game {

class DroneController;
class MissionScript;
class Freeplay;

class Lancet : public engine::Component {
public:
    float launchForce = 10;  // m/s along the nose at launch
    float maxTurnRate = 30;  // degrees turned by a tap at the screen edge
    float turnSpeed = 5;     // per second: how fast the attitude follows the target attitude
    float acceleration = 1;  // m/s^2 along the nose while flying
    bool useMouseInput = false;
    engine::Handle<engine::SceneObject> camera;
    engine::Handle<engine::ui::Slider> pitchSlider;  // camera pitch, degrees
    engine::Handle<engine::SceneObject> launchButton;
    engine::Handle<engine::audio::SoundSource> launchAudioSource;  // optional
    engine::Handle<engine::audio::SoundSource> loopAudioSource;    // optional, faded in at launch
    float fadeInDuration = 0.2f;                                   // s
    bool isLaunched = false;
    engine::Handle<engine::RigidBody> rb;
    engine::Quat targetRotation{1, 0, 0, 0};  // world attitude the munition turns toward
    std::string explosion;                    // effect template
    int vehicleDamage = 0;
    float explosionRadius = 7;   // m, infantry pass
    float startleDistance = 12;  // m, startle radius for moving soldiers
    float explosionMagnitude = 3;
    float lethalFrag = 4;  // m, lethal radius for moving soldiers
    engine::Handle<engine::SceneObject> penetrationOrigin;
    float penetrationDistance = 2;  // m
    bool penetration = true;        // a vehicle hit always reports penetration
    float explosiveYield = 7;       // m, debris pass
    float explosiveForce = 2;
    engine::Handle<engine::ui::TextLabel> callsign;  // written by the launching controller
    engine::Handle<engine::Component> droneMP;       // the networked hit handler, multiplayer only
    engine::Vec3 finalPosition{0};
    engine::Handle<DroneController> droneController;
    engine::Handle<MissionScript> missionScript;
    engine::Handle<Freeplay> freeplayScript;
    engine::Handle<engine::SceneObject> bayraktar;  // the roster's observation drone
    engine::Handle<engine::SceneObject> volume;     // the object "FPV PP"
    engine::Handle<engine::render::GlitchEffect> glitchEffect;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnContactBegin(const engine::Contact& contact) override;

    // Sends the munition off along its nose (bound to the launch button).
    void Launch();
    // Sets the camera's local pitch to `value` degrees, keeping its yaw and roll.
    void UpdateCameraPitch(float value);

    static void Describe(engine::Describer<Lancet>& d);

    // ---- the detonation, in the order it runs ----
    void InfantryCheck();
    void RaycastPenetration();
    void DestructibleExplosion();
    void Explode();
    void MissionCheck();

private:
    void Steer();
    void HandOverView(engine::SceneObject& touched);
    engine::Routine FadeInSound(engine::Handle<engine::audio::SoundSource> source, float duration);
    bool detonated_ = false;  // the first contact only; the munition disappears at the end of the frame
};

}  // namespace game
