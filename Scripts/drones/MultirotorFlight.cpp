/*
 * Turns stick input and attitude into forces and torques on a rigid body, and drives the feed
 * effects, horizon line and timed HUD texts that go with the flight. The functions keep no state
 * of their own: body, effect, handles and settings come in from the caller, and stored settings
 * are read through the runtime's preferences. Height feeds Thrust and SignalStrength, whose result
 * ShowLinkQuality takes, while JammingAt yields the intensity for ShowJamming. ClampAttitude
 * builds on MeasureAttitude and writes the attitude back to the object. Preferences are checked on
 * reading, so a bad rate or uptilt falls back without being overwritten.
 */
#include "Scripts/drones/MultirotorFlight.h"

#include <algorithm>
#include <cmath>

#include "Scripts/drones/Jammer.h"
#include "Scripts/shared/Angles.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/GlitchEffect.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Widget.h"

namespace game::multirotor {

using engine::Vec3;

// The two branches meet at 50 m, so the readout does not jump there: 15 m gives 10 + 30 = 40, and
// 50 m gives 33.3, rounded to 33, + 30 = 63, the same as any greater height.
int SignalStrength(float height) {
    const float v = std::fabs(height) <= 50 ? height / 1.5f : 33.333332f;
    return engine::RoundToInt(v) + 30;
}

// The weakness is 0 from a signal of 45 up and 1 from 30 down. A signal of 36 gives 9 / 15 = 0.6,
// hence a vignette of 0.46 and a grain of 0.072.
void ShowLinkQuality(engine::render::GlitchEffect& glitch, int signalStrength) {
    const float weak = engine::Clamp((45.0f - signalStrength) / 15.0f, 0.0f, 1.0f);
    glitch.SetVignette(0.25f + 0.35f * weak);
    glitch.SetGrain(0.12f * weak);
}

void Thrust(engine::RigidBody& body, float height, float throttle, float throttleForce, float baseline,
            float forwardForce, bool forward) {
    // The baseline lift and a pulled-down stick are cut off here as well, so above the ceiling the
    // sticks cannot push the drone down either.
    if (height >= kThrustCeiling) return;
    body.AddRelativeForce(Vec3(0, throttle * throttleForce + baseline, 0));
    // The baseline is left out of the forward push, so a centred throttle hovers without creeping
    // ahead.
    if (forward) body.AddRelativeForce(Vec3(0, 0, throttle * forwardForce));
}

// The steps run in the order expo, rate, super rate, and work on the stick's size so that its sign
// survives. A stick of 0.5 with expo 0.4, rate 1 and super rate 0.5 becomes 0.025 + 0.3 = 0.325,
// then 0.325 / 0.75 = 0.433.
float RateCurve(float stick, const AxisRates& r) {
    const float size = std::fabs(stick);
    float shaped = stick;
    if (r.expo != 0) shaped = stick * size * size * size * r.expo + stick * (1 - r.expo);
    float rate = r.rate;
    // The extra starts from zero at a rate of 2, so the curve has no jump there; a rate of 2.5
    // becomes 2.5 + 7.27 = 9.77.
    if (rate > 2) rate += 14.54f * (rate - 2);
    shaped *= rate;
    // At full stick and the highest super rate the divisor is 0.05. The floor of 0.01 keeps larger
    // inputs from dividing by zero or reversing the stick.
    if (r.superRate != 0) shaped /= engine::Clamp(1 - size * r.superRate, 0.01f, 1.0f);
    return shaped;
}

namespace {
// The order must match the indices in Figure, and the texts form the stored keys: changing one
// would orphan the values players have saved.
constexpr const char* kRateAxes[3] = {"Roll", "Pitch", "Yaw"};
constexpr const char* kRateFigures[3] = {"Rate", "SuperRate", "Expo"};

// Returns a reference so that reading and storing share one mapping from indices to fields. Any
// axis past 1 lands on yaw and any figure past 1 on expo.
float& Figure(AcroRates& rates, int axis, int figure) {
    AxisRates& a = axis == 0 ? rates.roll : axis == 1 ? rates.pitch : rates.yaw;
    return figure == 0 ? a.rate : figure == 1 ? a.superRate : a.expo;
}
}  // namespace

// Both indices go into the tables unchecked and must be 0 to 2; axis 1 with figure 1 gives
// "PitchSuperRate".
std::string RateKey(int axis, int figure) {
    return std::string(kRateAxes[axis]) + kRateFigures[figure];
}

AcroRates ReadAcroRates(engine::Runtime& runtime) {
    AcroRates rates;
    auto* prefs = engine::Preferences(runtime);
    if (!prefs) return rates;
    const float lows[3] = {AxisRates::kMinRate, 0, 0};
    const float highs[3] = {AxisRates::kMaxRate, AxisRates::kMaxSuperRate, 1};
    for (int axis = 0; axis < 3; ++axis)
        for (int figure = 0; figure < 3; ++figure) {
            const std::string key = RateKey(axis, figure);
            if (!prefs->HasKey(key)) continue;
            // NaN as the fallback, together with the negated comparisons below, makes an
            // unreadable value fail the range test, since every ordered comparison with NaN is
            // false.
            const float v = prefs->GetFloat(key, std::nanf(""));
            if (prefs->TypeOf(key) != engine::PreferenceStore::Type::Float || !(v >= lows[figure]) ||
                !(v <= highs[figure])) {
                engine::log::Error("the stored Acro rate \"" + key + "\" is not a number within " +
                                   engine::FormatFloat(lows[figure]) + ".." +
                                   engine::FormatFloat(highs[figure]) + "; the default is used");
                continue;
            }
            Figure(rates, axis, figure) = v;
        }
    return rates;
}

void StoreAcroRates(engine::Runtime& runtime, const AcroRates& rates) {
    auto* prefs = engine::Preferences(runtime);
    if (!prefs) return;
    // Figure needs a changeable object, hence the copy. The values are written as floats because
    // ReadAcroRates refuses any other type.
    AcroRates copy = rates;
    for (int axis = 0; axis < 3; ++axis)
        for (int figure = 0; figure < 3; ++figure)
            prefs->SetFloat(RateKey(axis, figure), Figure(copy, axis, figure));
}

void StickTorques(engine::RigidBody& body, float yawStick, float pitchStick, float rollStick,
                  const TorqueGains& g) {
    const float s = g.sensitivity;
    // Roll torques act about the backward axis: positive z raises the right side, so a positive
    // roll stick lowers it.
    const Vec3 up(0, 1, 0), backward(0, 0, -1), right(1, 0, 0);
    body.AddRelativeTorque(up * (yawStick * g.yaw * s));
    body.AddRelativeTorque(backward * (rollStick * g.yaw * 0.5f * s));
    body.AddRelativeTorque(right * ((g.invertPitch ? -pitchStick : pitchStick) * g.pitch * s));
    body.AddRelativeTorque(backward * (rollStick * g.roll * s));
}

// Both triples describe the same rotation, so the choice only decides how it is clamped. With the
// nose 5 degrees past straight down the report is (85, 180, 180); its mirror is (95, 0, 0), which
// needs just 5 degrees to reach a pitch limit of 90, while the reported roll would have to be
// forced from 180 to 50.
LimitedAttitude MeasureAttitude(const engine::SceneObject& drone, const AttitudeLimits& limits) {
    const engine::Quat now = drone.LocalRotation();
    const Vec3 e = drone.LocalEulerAngles();
    auto clamp = [](float v, float lo, float hi) { return v >= hi ? hi : (v <= lo ? lo : v); };
    auto candidate = [&](float x, float y, float z) {
        LimitedAttitude a{x,
                          y,
                          z,
                          clamp(x, limits.negativeX, limits.positiveX),
                          clamp(z, limits.negativeZ, limits.positiveZ),
                          0};
        a.turn = engine::AngleBetween(now, engine::QuatFromEuler(Vec3(a.clampedX, a.y, a.clampedZ)));
        return a;
    };
    const LimitedAttitude reported = candidate(NormalizeAngle(e.x), e.y, NormalizeAngle(e.z));
    const LimitedAttitude mirrored =
        candidate(NormalizeAngle(180 - reported.x), NormalizeAnglePositive(NormalizeAngle(e.y + 180)),
                  NormalizeAngle(reported.z + 180));
    return mirrored.turn < reported.turn ? mirrored : reported;
}

void ClampAttitude(engine::SceneObject& drone, engine::RigidBody* body, const AttitudeLimits& limits,
                   float& rotX, float& rotZ) {
    const LimitedAttitude a = MeasureAttitude(drone, limits);
    rotX = a.x;
    rotZ = a.z;
    // The yaw must come from the same triple as the clamped angles; mixing the two triples would
    // turn the drone half round.
    drone.SetLocalEulerAngles(
        Vec3(NormalizeAnglePositive(a.clampedX), a.y, NormalizeAnglePositive(a.clampedZ)));
    // The exact comparison is sound because the clamp hands back an unclamped value unchanged.
    if (!body || a.clampedX == a.x) return;
    // The pitch axis (the parent's right axis turned by the yaw) is at right angles to the yaw axis and to
    // the nose, about which the roll turns, so dropping the pitch rate leaves their rates alone.
    const engine::Quat parent = drone.Rotation() * glm::inverse(drone.LocalRotation());
    const Vec3 pitchAxis = parent * (engine::AngleAxis(a.y, engine::Up()) * engine::Right());
    const Vec3 w = body->AngularVelocity();
    // Positive means the nose is going down. At a pitch of 93 against a limit of 90 a positive
    // rate is removed, while a negative one, already bringing the nose back, is kept.
    const float pitchRate = glm::dot(w, pitchAxis);
    if ((a.x > a.clampedX && pitchRate > 0) || (a.x < a.clampedX && pitchRate < 0))
        body->SetAngularVelocity(w - pitchAxis * pitchRate);
}

// The measured angle picks only the direction of each torque; its size comes from the distance
// passed in. A roll of -10 with a force of 2 and a distance of 0.2 gives +0.4 about z, toward
// level.
void Stabilization(engine::RigidBody& body, const engine::SceneObject& drone, float rollForce,
                   float pitchForce, float distanceZ, float distanceX) {
    const Vec3 e = drone.LocalEulerAngles();
    const float r = NormalizeAngle(e.z);
    const float p = NormalizeAngle(e.x);
    // The 0.1 degree dead point is intended: exactly there neither side pushes.
    if (r > 0.1f)
        body.AddRelativeTorque(Vec3(0, 0, -rollForce * distanceZ));
    else if (r < 0.1f)
        body.AddRelativeTorque(Vec3(0, 0, rollForce * distanceZ));
    if (p > 0.1f)
        body.AddRelativeTorque(Vec3(-pitchForce * distanceX, 0, 0));
    else if (p < 0.1f)
        body.AddRelativeTorque(Vec3(pitchForce * distanceX, 0, 0));
}

float JammingAt(const engine::Scene& scene, Vec3 at) {
    float strongest = 0;
    // Dead jammers still count here: only their own pass stops.
    for (Jammer* jammer : scene.ComponentsOfType<Jammer>()) {
        // Skipping these also keeps the division below away from zero.
        if (jammer->jammingDistance <= 0) continue;
        float d = glm::distance(at, jammer->Object().Position());
        // Falls off linearly and takes the strongest jammer instead of a sum: 25 m from one that
        // reaches 100 m gives 0.75, and its very edge gives 0.
        if (d <= jammer->jammingDistance)
            strongest = std::max(strongest, engine::Clamp(1 - d / jammer->jammingDistance, 0.0f, 1.0f));
    }
    return strongest;
}

void ShowJamming(engine::render::GlitchEffect& glitch, float intensity) {
    glitch.SetScanLineJitter(intensity);
    if (intensity > 0.9f) glitch.SetVerticalJump(intensity - 0.9f);
    if (intensity > 0.95f) glitch.SetHorizontalShake(intensity - 0.95f);
    glitch.SetColorDrift(intensity);
}

void TurnHorizon(engine::SceneObject& line, float rollDegrees,
                 const std::vector<engine::Handle<engine::SceneObject>>& markers,
                 const std::vector<engine::Quat>& markerRotations) {
    const float r = NormalizeAngle(rollDegrees);
    // Ties go to even, so the line never flickers between two steps at a half-way roll.
    if (r > -20 && r < 20)
        line.SetLocalRotation(engine::QuatFromEuler(Vec3(0, 0, 5 * engine::RoundTiesEven(r / 5))));
    // Runs even when the line did not move, and stops at the shorter list, since a marker without
    // a recorded rotation has no angle to return to.
    for (size_t c = 0; c < markers.size() && c < markerRotations.size(); ++c)
        if (auto* marker = markers[c].Get())
            engine::ui::SetCanvasAngle(*marker, engine::EulerFromQuat(markerRotations[c]).z);
}

void FindFeedGlitch(engine::Scene& scene, const std::string& drone,
                    engine::Handle<engine::SceneObject>& volume,
                    engine::Handle<engine::render::GlitchEffect>& glitch) {
    volume = engine::HandleTo(scene.Find("FPV PP"));
    glitch = volume ? engine::HandleTo(volume->Get<engine::render::GlitchEffect>()) : nullptr;
    if (auto* g = glitch.Get())
        g->SetAll(0);
    else
        engine::log::Error(drone + ": no object \"FPV PP\" with a glitch effect; jamming will not show");
}

void ReadStickSettings(engine::Runtime& runtime, float& sensitivity, bool& invertPitch) {
    // Reset before the store is looked at, so the value passed in never survives; invertPitch, by
    // contrast, is left alone.
    sensitivity = 1;
    auto* prefs = engine::Preferences(runtime);
    if (!prefs) return;
    if (prefs->HasKey("Sensitivity")) sensitivity = prefs->GetFloat("Sensitivity");
    if (prefs->HasKey("InvertPitch")) {
        const int v = prefs->GetInt("InvertPitch");
        if (v == 0) invertPitch = false;
        if (v == 1) invertPitch = true;
    }
}

std::optional<float> ReadCameraUptilt(engine::Runtime& runtime) {
    auto* prefs = engine::Preferences(runtime);
    if (!prefs || !prefs->HasKey("CameraUptilt")) return std::nullopt;
    const float v = prefs->GetFloat("CameraUptilt", std::nanf(""));
    if (prefs->TypeOf("CameraUptilt") != engine::PreferenceStore::Type::Float || !(v >= 0) ||
        !(v <= kMaxCameraUptilt)) {
        engine::log::Error(
            "the stored \"CameraUptilt\" is not a number of degrees within 0..50; each drone keeps "
            "its own camera tilt");
        return std::nullopt;
    }
    return v;
}

void TiltCamera(engine::SceneObject& camera, float degrees) {
    const Vec3 e = camera.LocalEulerAngles();
    // A negative pitch raises the view.
    camera.SetLocalEulerAngles(Vec3(NormalizeAnglePositive(-degrees), e.y, e.z));
}

float ApplyCameraUptilt(engine::Runtime& runtime, engine::SceneObject* camera) {
    if (!camera) return 0;
    // Read before the stored tilt is applied, so a second call on the same camera would report the
    // player's tilt as the template's. A pitch of 340 reads as -20 and is returned as 20 degrees
    // up.
    const float asBuilt = -NormalizeAngle(camera->LocalEulerAngles().x);
    if (auto uptilt = ReadCameraUptilt(runtime)) TiltCamera(*camera, *uptilt);
    return asBuilt;
}

// Sign and rate are looked up again at each use, so a changed rate counts from the next wait and a
// missing sign is simply passed over.
engine::Routine BlinkLowBattery(const engine::Handle<engine::SceneObject>& sign, const float& rate) {
    co_await engine::Seconds(rate);
    for (;;) {
        if (auto* o = sign.Get()) o->SetActive(false);
        co_await engine::Seconds(rate);
        if (auto* o = sign.Get()) o->SetActive(true);
        co_await engine::Seconds(rate);
    }
}

engine::Routine CountFlightTime(const engine::Handle<engine::ui::TextLabel>& label) {
    int minutes = 0, seconds = 0;
    for (;;) {
        co_await engine::Seconds(1);
        // Counting goes on while the label is missing, so a label set later shows the full time.
        // Minutes are not carried into hours.
        if (++seconds == 60) {
            seconds = 0;
            ++minutes;
        }
        if (auto* l = label.Get())
            l->SetText(engine::FormatTwoDigits(minutes) + ":" + engine::FormatTwoDigits(seconds));
    }
}

}  // namespace game::multirotor
