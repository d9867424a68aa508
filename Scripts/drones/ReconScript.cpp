/*
 * Circles an observation camera around a marked point and runs the instruments and respawn button
 * of that view. Each physics step moves the object along its orbit, aims the camera and then, when
 * isNew is set, refreshes compass, zoom and the jittering readouts, so these see the position and
 * heading of the same step. Enabling the object closes the flight recording and, in multiplayer,
 * starts the countdown that holds the respawn button locked. Handles are tested before use, so a
 * scene can leave parts of the display out.
 */
#include "Scripts/drones/ReconScript.h"

#include <cmath>
#include <string>

#include "Scripts/modes/DroneController.h"
#include "engine/core/Format.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/input/FlightRecorder.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Widget.h"

namespace game {

namespace {
constexpr float kTwoPi = 2.0f * engine::kPi;
}

void ReconScript::OnEnabled() {
    // The observation view comes up when the flying drone is gone: that flight is over, and the view's
    // REPLAY FLIGHT plays it.
    if (auto* recorder = engine::input::FlightRecorder::Of(GetRuntime())) recorder->FlightEnded();
    if (!isMultiplayer) return;
    // A component switched off and on while its object stays active keeps its old routine alive; two
    // countdowns would fight over the same label, so the new one replaces it.
    if (countdown_ != 0) StopRoutine(countdown_);
    countdown_ = StartRoutine(Countdown());
}

// Without a marker the object stays where it is, but the angle keeps advancing, so a marker set
// later is joined further along the circle.
void ReconScript::OnPhysicsStep() {
    engine::SceneObject* marker = explosionPosition.Get();
    if (marker) {
        engine::Vec3 target = marker->Position();
        engine::Vec3 p = Object().Position();
        // Only x and z follow the circle; the height stays as placed, and radius is therefore the
        // horizontal distance to the marker.
        p.x = target.x + radius * std::cos(angle);
        p.z = target.z + radius * std::sin(angle);
        Object().SetPosition(p);
    }

    // The angle is in radians, so speed is radians per second: at 0.5 a full circle takes about
    // 12.6 s. Wrapping it keeps the float small and precise over a long watch.
    angle += Time().deltaTime * speed;
    if (angle > kTwoPi) angle -= kTwoPi;

    // Comes after the move so that the view is aimed from the new position. While there is a
    // marker it also replaces whatever angles RotateCamera has set.
    if (marker && Camera) Camera->LookAt(marker->Position());

    if (isNew) {
        UpdateCompass();
        HandleZoom();
        Wobbler();
    }
}

void ReconScript::UpdateCompass() {
    if (!compassUI || !Camera) return;
    float heading = Camera->EulerAngles().y;
    // The dial turns against the camera: at a heading of 90 it stands at -90.
    compassUI->Object().SetLocalEulerAngles({0, 0, -heading});
    if (compassHeading) compassHeading->SetText(engine::FormatFixed(std::fabs(heading - 360.0f), 0));
}

void ReconScript::HandleZoom() {
    if (!zoomSlider || !targetCamera) return;
    float v = zoomSlider->value;
    // The slider works in reverse on the field of view: 1 gives zoomMin, the narrow end, and 0
    // gives zoomMax. With limits of 10 and 60, a slider at 0.8 gives 10 + 0.2 * 50 = 20.
    targetCamera->fieldOfView = zoomMin + engine::Clamp(1.0f - v, 0.0f, 1.0f) * (zoomMax - zoomMin);
    // The figure comes from the slider alone, not from the resulting field of view: 0.8 reads
    // "x8.0" whatever the zoom limits are.
    std::string readout = "ZOOM: x" + engine::FormatFixed(v * 10.0f, 1);
    for (auto& label : zoomReferences)
        if (label) label->SetText(readout);
}

void ReconScript::Wobbler() {
    // Decorative readouts: they jitter around the authored values and measure nothing.
    const double now = Time().time;
    // This generator is shared, and a number is drawn even when the label is missing, so the
    // display does not alter how many draws are made.
    engine::Random& random = engine::GlobalRandom();
    if (now >= nextAltitudeUpdateTime) {
        float shown = targetAltitude + random.Range(-altitudeWobbleRange, altitudeWobbleRange);
        if (altitudeText) altitudeText->SetText("ALT: " + engine::FormatFixed(shown, 1));
        // Counted from now, not from the missed deadline, so a long stall is followed by one
        // update instead of a burst. Altitude and speed keep separate deadlines and may change at
        // different moments.
        nextAltitudeUpdateTime = static_cast<float>(now) + altitudeWobbleSpeed;
    }
    if (now >= nextSpeedUpdateTime) {
        float shown = targetSpeed + random.Range(-speedWobbleRange, speedWobbleRange);
        if (speedText) speedText->SetText("SPD: " + engine::FormatFixed(shown, 1));
        nextSpeedUpdateTime = static_cast<float>(now) + speedWobbleSpeed;
    }
}

void ReconScript::RotateCamera() {
    if (!rotation_joystick || !Camera) return;
    const float dt = Time().deltaTime;
    const float h = rotation_joystick->horizontal;
    const float v = rotation_joystick->vertical;
    // The subtraction makes stick up raise the view, since a negative pitch looks up. At 30
    // degrees per second, full stick for 0.02 s turns 0.6 degrees.
    currentRotation.x = engine::Clamp(currentRotation.x - v * rotationSpeed * dt, minXRotation, maxXRotation);
    currentRotation.y += h * rotationSpeed * dt;
    // The angles come from currentRotation and not from the camera, so the first call moves the
    // camera to that stored attitude. Roll is held at zero.
    Camera->SetLocalEulerAngles({currentRotation.x, currentRotation.y, 0});
}

void ReconScript::MainMenu() {
    if (droneController) droneController->MainMenu();
}

// Switching this object back on later runs OnEnabled again, which in multiplayer starts the wait
// from the beginning.
void ReconScript::ChooseNewDrone() {
    if (mainCamera) mainCamera->SetActive(true);
    Object().SetActive(false);
}

engine::Routine ReconScript::Countdown() {
    SetRespawnReady(false);
    // Intended: the delay rounds to the nearest whole second with ties to even, like every rounding rule
    // of the game.
    int t = engine::RoundToInt(respawnTime);
    while (t >= 1) {
        if (respawnTimeLeft) respawnTimeLeft->SetText("Respawning in " + engine::FormatInt(t));
        co_await engine::Seconds(1);
        t -= 1;
    }
    if (respawnTimeLeft) respawnTimeLeft->SetText("Respawn");
    SetRespawnReady(true);
    // Zero means that no countdown is running, which is what OnEnabled tests before stopping one.
    countdown_ = 0;
}

// Keeps the button's state and the opacity of its text in step, so a locked button also looks
// faded.
void ReconScript::SetRespawnReady(bool ready) {
    if (respawnButton) respawnButton->interactable = ready;
    if (respawnButtonText) respawnButtonText->color.w = ready ? 1.0f : 0.5f;
}

// Registers fields and methods under text names that are separate from the C++ identifiers, so
// renaming a member does not change its registered name. The routine id countdown_ is not
// registered.
void ReconScript::Describe(engine::Describer<ReconScript>& d) {
    d.Field("Camera", &ReconScript::Camera)
        .Field("explosionPosition", &ReconScript::explosionPosition)
        .Field("mainCamera", &ReconScript::mainCamera)
        .Field("radius", &ReconScript::radius)
        .Field("speed", &ReconScript::speed)
        .Field("angle", &ReconScript::angle)
        .Field("droneController", &ReconScript::droneController)
        .Field("damaged", &ReconScript::damaged)
        .Field("killed", &ReconScript::killed)
        .Field("remaining", &ReconScript::remaining)
        .Field("rotation_joystick", &ReconScript::rotation_joystick)
        .Field("rotationSpeed", &ReconScript::rotationSpeed)
        .Field("minXRotation", &ReconScript::minXRotation)
        .Field("maxXRotation", &ReconScript::maxXRotation)
        .Field("currentRotation", &ReconScript::currentRotation)
        .Field("compassUI", &ReconScript::compassUI)
        .Field("compassHeading", &ReconScript::compassHeading)
        .Field("zoomSlider", &ReconScript::zoomSlider)
        .Field("targetCamera", &ReconScript::targetCamera)
        .Field("zoomMin", &ReconScript::zoomMin)
        .Field("zoomMax", &ReconScript::zoomMax)
        .Field("zoomReferences", &ReconScript::zoomReferences)
        .Field("altitudeText", &ReconScript::altitudeText)
        .Field("targetAltitude", &ReconScript::targetAltitude)
        .Field("altitudeWobbleRange", &ReconScript::altitudeWobbleRange)
        .Field("altitudeWobbleSpeed", &ReconScript::altitudeWobbleSpeed)
        .Field("speedText", &ReconScript::speedText)
        .Field("targetSpeed", &ReconScript::targetSpeed)
        .Field("speedWobbleRange", &ReconScript::speedWobbleRange)
        .Field("speedWobbleSpeed", &ReconScript::speedWobbleSpeed)
        .Field("nextAltitudeUpdateTime", &ReconScript::nextAltitudeUpdateTime)
        .Field("nextSpeedUpdateTime", &ReconScript::nextSpeedUpdateTime)
        .Field("isNew", &ReconScript::isNew)
        .Field("isMultiplayer", &ReconScript::isMultiplayer)
        .Field("respawnButtonText", &ReconScript::respawnButtonText)
        .Field("respawnTimeLeft", &ReconScript::respawnTimeLeft)
        .Field("respawnButton", &ReconScript::respawnButton)
        .Field("respawnTime", &ReconScript::respawnTime);
    // The isNew test sits in OnPhysicsStep, so UpdateCompass, HandleZoom and Wobbler run
    // regardless of it when called directly.
    d.Method("MainMenu", &ReconScript::MainMenu)
        .Method("ChooseNewDrone", &ReconScript::ChooseNewDrone)
        .Method("RotateCamera", &ReconScript::RotateCamera)
        .Method("UpdateCompass", &ReconScript::UpdateCompass)
        .Method("HandleZoom", &ReconScript::HandleZoom)
        .Method("Wobbler", &ReconScript::Wobbler);
}

}  // namespace game
