// The multirotor rules a self-levelling drone flies by, as free functions over its body and attitude, so
// that every airframe that flies like the kamikaze drone's Basic mode (the rocket launcher today) shares
// one copy: the thrust below the ceiling, the stick torques, the attitude clamp, the self-levelling
// torques, the signal readout, the jamming at a point and the artificial horizon.
//
// Angles are degrees, attitudes the local Euler angles in [0, 360) the scene graph reports (positive x
// pitches the nose down, positive z raises the right side). Forces are continuous, in the body's frame.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"

namespace engine {
class Runtime;
class RigidBody;
class Scene;
class SceneObject;
namespace render {
class GlitchEffect;
}
namespace ui {
class TextLabel;
}
}  // namespace engine

namespace game::multirotor {

// Above this height the motors give no thrust at all, so gravity caps the climb.
inline constexpr float kThrustCeiling = 75;

struct AttitudeLimits {
    float negativeX = -10, positiveX = 90;  // pitch: nose up, nose down
    float negativeZ = -50, positiveZ = 50;  // roll
};

// The signal readout at a height: grows with height and tops out at 50 m.
int SignalStrength(float height);
// The feed's own look apart from jamming: a faint vignette, darker and grainier as the link weakens.
void ShowLinkQuality(engine::render::GlitchEffect& glitch, int signalStrength);

// Lift (throttle · throttleForce + baseline) along the body's up axis and, when `forward`, a push of
// throttle · forwardForce along its nose; nothing at or above the ceiling. The throttle is not limited to
// [0, 1]: a stick pulled down pushes the drone down (and backwards).
void Thrust(engine::RigidBody& body, float height, float throttle, float throttleForce, float baseline,
            float forwardForce, bool forward);

struct TorqueGains {
    float yaw = 10, pitch = 10, roll = 10;
    float sensitivity = 1;
    bool invertPitch = false;
};
// Acro rates and expo for one axis in the form FPV pilots set them: rate, super rate and expo. The
// curve is the usual one divided by its full-stick value at rate 1, super rate 0, expo 0, so it reads as
// a factor on today's stick: the defaults give the stick back exactly (Acro flies as it always has), and
// a rate of 2 doubles the torque at every stick position.
struct AxisRates {
    static constexpr float kMaxRate = 2.55f, kMinRate = 0.05f;
    static constexpr float kMaxSuperRate = 0.95f;
    float rate = 1;
    float superRate = 0;
    float expo = 0;
};
struct AcroRates {
    AxisRates roll, pitch, yaw;
};
// The stick, shaped: expo softens the centre (stick·|stick|³·expo + stick·(1 − expo)), the rate scales
// it (above 2 each step counts 14.54 times over, as pilots' rate tables expect), and the super rate
// sharpens the ends (÷ (1 − |stick|·super), never more than a hundredfold).
float RateCurve(float stick, const AxisRates& rates);
// The stored Acro rates: "RollRate", "RollSuperRate", "RollExpo" and the same for "Pitch" and "Yaw". A
// figure stored with another type or out of its range is reported in the log and its default used;
// the stored value is left as it is.
AcroRates ReadAcroRates(engine::Runtime& runtime);
void StoreAcroRates(engine::Runtime& runtime, const AcroRates& rates);
// The preference key of one figure: axis 0 roll, 1 pitch, 2 yaw; figure 0 rate, 1 super rate, 2 expo.
std::string RateKey(int axis, int figure);

// The four stick torques: yaw, the yaw stick's share of roll, pitch and roll.
void StickTorques(engine::RigidBody& body, float yawStick, float pitchStick, float rollStick,
                  const TorqueGains& gains);

// The local attitude as normalised pitch x and roll z with its yaw y, in whichever of its two Euler
// triples, (x, y, z) or (180 - x, y + 180, z + 180), needs the smaller turn to be put within the limits,
// and the pitch and roll clamped to them. The scene graph reports the triple with the pitch inside +-90,
// so a nose a little past straight down reads as a pitch just under 90 with yaw and roll turned half
// round; inside the limits the reported triple is always the one measured.
struct LimitedAttitude {
    float x, y, z;
    float clampedX, clampedZ;
    float turn;  // degrees from the current attitude to the clamped one
};
LimitedAttitude MeasureAttitude(const engine::SceneObject& drone, const AttitudeLimits& limits);

// Holds pitch and roll inside the limits, written every step, also when nothing was clamped. A stick held
// against a pitch limit outpulls the levelling torque there, so the turn rate toward the limit would wind
// up step after step and carry the nose past it between steps: the part of `body`'s angular velocity that
// moves the pitch further out is dropped (yaw and roll rates are kept). Returns the measured normalised
// pitch and roll before clamping in `rotX`, `rotZ`.
void ClampAttitude(engine::SceneObject& drone, engine::RigidBody* body, const AttitudeLimits& limits,
                   float& rotX, float& rotZ);

// Self-levelling: torques toward level roll and pitch, scaled by how far each has gone toward its limit.
void Stabilization(engine::RigidBody& body, const engine::SceneObject& drone, float rollForce,
                   float pitchForce, float distanceZ, float distanceX);

// The strongest jamming of every jammer in the scene at `at`, 0 when none reaches.
float JammingAt(const engine::Scene& scene, engine::Vec3 at);
// Writes a jamming intensity into the glitch effect: jitter and colour drift follow it; the vertical jump
// above 0.9 and the horizontal shake above 0.95 (below, they keep their last values).
void ShowJamming(engine::render::GlitchEffect& glitch, float intensity);

// Turns the horizon line with the roll in 5 degree steps inside +-20 degrees and puts its markers back
// to their starting angle on screen, so they never tilt.
void TurnHorizon(engine::SceneObject& line, float rollDegrees,
                 const std::vector<engine::Handle<engine::SceneObject>>& markers,
                 const std::vector<engine::Quat>& markerRotations);

// Set-up shared by the drones that fly through the FPV feed. Finds the scene object "FPV PP" into `volume`
// and its glitch effect into `glitch`, and clears the effect; without one it logs an error naming `drone`
// (the drone still flies).
void FindFeedGlitch(engine::Scene& scene, const std::string& drone,
                    engine::Handle<engine::SceneObject>& volume,
                    engine::Handle<engine::render::GlitchEffect>& glitch);
// The stored stick settings: "Sensitivity" (1 when absent) and "InvertPitch", whose 0 or 1 replaces
// `invertPitch` (any other stored value, or none, keeps the template's choice).
void ReadStickSettings(engine::Runtime& runtime, float& sensitivity, bool& invertPitch);

// The FPV camera's uptilt in degrees above the nose, 0 to 50: "CameraUptilt" when the player has set
// one, else none (each drone keeps its template's tilt). A stored value out of range or of another type
// is reported in the log and ignored.
inline constexpr float kMaxCameraUptilt = 50;
std::optional<float> ReadCameraUptilt(engine::Runtime& runtime);
// Tilts a camera up by `degrees` from its drone's nose, keeping its other angles.
void TiltCamera(engine::SceneObject& camera, float degrees);
// Applies the stored uptilt, if any, to a drone's FPV camera. Returns the camera's tilt as the template
// built it (0 without a camera), which RESET on the CONTROLS page gives back.
float ApplyCameraUptilt(engine::Runtime& runtime, engine::SceneObject* camera);

// The HUD's timed routines. They hold references to their component's fields and run only as long as
// that component's object, which started them.
// Blinks the low-battery sign for the whole flight: after `rate` seconds it is hidden, then shown, each
// for `rate` seconds.
engine::Routine BlinkLowBattery(const engine::Handle<engine::SceneObject>& sign, const float& rate);
// Counts the flight time on `label` as mm:ss once a second; the label keeps its scene text for the first
// second, which is intended.
engine::Routine CountFlightTime(const engine::Handle<engine::ui::TextLabel>& label);

}  // namespace game::multirotor
