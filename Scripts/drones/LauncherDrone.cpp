/*
 * Runs a rocket-carrying multirotor: it is set up on the first frame, flown by the physics step,
 * and fired, aimed and left through the button methods. Setup looks up the scene's controllers
 * before SelectRocket, which needs them to choose the rocket template. Each physics step then
 * turns the two sticks into forces through the shared multirotor functions and refreshes the
 * readouts, the rotors, the picture noise and the engine sound. LaunchRocket and Launch share two
 * separate counters: rocketsLeft limits the pilot's shots and drives the buttons, while
 * rocketTubeIndex picks the tube. Missing HUD parts, controllers and effects are skipped, so one
 * drone can serve missions, free play and matches.
 */
#include "Scripts/drones/LauncherDrone.h"

#include <algorithm>
#include <cmath>

#include "Scripts/drones/MultirotorFlight.h"
#include "Scripts/drones/NetworkedDrone.h"
#include "Scripts/drones/RocketScript.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/shared/Angles.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/GlitchEffect.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;

namespace {

// A readout the HUD doesn't have is simply skipped, which lets the flight step write its labels
// without testing each one.
void SetLabel(const engine::Handle<engine::ui::TextLabel>& label, std::string text) {
    if (auto* l = label.Get()) l->SetText(std::move(text));
}

// The armament index a mode controller chose in its loadout, read through its reflected field so that
// any controller offering `droneSelected` (the match manager too) can hand it over.
int ReflectedIndex(engine::Component& controller) {
    // The controller's class is not known here, so the value goes through the field's JSON form. A
    // missing field or a value that is no integer gives -1, which SelectRocket turns into the
    // first rocket.
    const engine::FieldInfo* f = controller.Type().FindField("droneSelected");
    if (!f) return -1;
    const engine::Json v = f->write(&controller, engine::SaveContext{});
    return v.is_number_integer() ? v.get<int>() : -1;
}

}  // namespace

// The strings are the names reflection finds members by, just as ReflectedIndex looks up
// "droneSelected" on another component, so changing one cuts off whatever asks for the old name.
// The tilt line's lists are not registered because OnFirstFrame rebuilds them.
void LauncherDrone::Describe(engine::Describer<LauncherDrone>& d) {
    d.Field("throttle_yaw_joystick", &LauncherDrone::throttle_yaw_joystick)
        .Field("pitch_roll_joystick", &LauncherDrone::pitch_roll_joystick)
        .Field("rb", &LauncherDrone::rb)
        .Field("throttle_force", &LauncherDrone::throttle_force)
        .Field("yaw_force", &LauncherDrone::yaw_force)
        .Field("pitch_force", &LauncherDrone::pitch_force)
        .Field("roll_force", &LauncherDrone::roll_force)
        .Field("baseline_throttle", &LauncherDrone::baseline_throttle)
        .Field("front_throttle", &LauncherDrone::front_throttle)
        .Field("pitch_Image", &LauncherDrone::pitch_Image)
        .Field("roll_Image", &LauncherDrone::roll_Image)
        .Field("negative_Rotation_Z", &LauncherDrone::negative_Rotation_Z)
        .Field("positive_Rotation_Z", &LauncherDrone::positive_Rotation_Z)
        .Field("negative_Rotation_X", &LauncherDrone::negative_Rotation_X)
        .Field("positive_Rotation_X", &LauncherDrone::positive_Rotation_X)
        .Field("roll_Stabilization_Force", &LauncherDrone::roll_Stabilization_Force)
        .Field("pitch_Stabilization_Force", &LauncherDrone::pitch_Stabilization_Force)
        .Field("RotX", &LauncherDrone::RotX)
        .Field("RotZ", &LauncherDrone::RotZ)
        .Field("lowBattery", &LauncherDrone::lowBattery)
        .Field("blinkingRate", &LauncherDrone::blinkingRate)
        .Field("timer", &LauncherDrone::timer)
        .Field("rotorSpeedUI", &LauncherDrone::rotorSpeedUI)
        .Field("networkUI", &LauncherDrone::networkUI)
        .Field("batteryUI", &LauncherDrone::batteryUI)
        .Field("rotorSpeed", &LauncherDrone::rotorSpeed)
        .Field("networkStrength", &LauncherDrone::networkStrength)
        .Field("rotor", &LauncherDrone::rotor)
        .Field("rotorsSpeed", &LauncherDrone::rotorsSpeed)
        .Field("distorsionEffect", &LauncherDrone::distorsionEffect)
        .Field("volume", &LauncherDrone::volume)
        .Field("glitchEffect", &LauncherDrone::glitchEffect)
        .Field("bayraktar", &LauncherDrone::bayraktar)
        .Field("thisCamera", &LauncherDrone::thisCamera)
        .Field("droneController", &LauncherDrone::droneController)
        .Field("callsign", &LauncherDrone::callsign)
        .Field("missionScript", &LauncherDrone::missionScript)
        .Field("freeplayScript", &LauncherDrone::freeplayScript)
        .Field("sensitivity", &LauncherDrone::sensitivity)
        .Field("invertPitch", &LauncherDrone::invertPitch)
        .Field("minPitch", &LauncherDrone::minPitch)
        .Field("maxPitch", &LauncherDrone::maxPitch)
        .Field("pitchSmoothSpeed", &LauncherDrone::pitchSmoothSpeed)
        .Field("targetPitch", &LauncherDrone::targetPitch)
        .Field("audioSource1", &LauncherDrone::audioSource1)
        .Field("crosshairImage", &LauncherDrone::crosshairImage)
        .Field("crosshairStripe", &LauncherDrone::crosshairStripe)
        .Field("tiltLine", &LauncherDrone::tiltLine)
        .Field("warheadModel", &LauncherDrone::warheadModel)
        .Field("manager", &LauncherDrone::manager)
        .Field("rocket", &LauncherDrone::rocket)
        .Field("rockets", &LauncherDrone::rockets)
        .Field("rocketTubeIndex", &LauncherDrone::rocketTubeIndex)
        .Field("rocketOrigin_1", &LauncherDrone::rocketOrigin_1)
        .Field("rocketOrigin_2", &LauncherDrone::rocketOrigin_2)
        .Field("rocketLaunchFX_1", &LauncherDrone::rocketLaunchFX_1)
        .Field("rocketLaunchFX_2", &LauncherDrone::rocketLaunchFX_2)
        .Field("rocketForce", &LauncherDrone::rocketForce)
        .Field("blowBackForce", &LauncherDrone::blowBackForce)
        .Field("rocketsLeft", &LauncherDrone::rocketsLeft)
        .Field("tubeTransform", &LauncherDrone::tubeTransform)
        .Field("pitchSlider", &LauncherDrone::pitchSlider)
        .Field("launchButton", &LauncherDrone::launchButton)
        .Field("nextButton", &LauncherDrone::nextButton)
        .Field("killfeed", &LauncherDrone::killfeed)
        .Field("shotSound", &LauncherDrone::shotSound)
        .Field("droneMP", &LauncherDrone::droneMP);
    d.Method("LaunchRocket", &LauncherDrone::LaunchRocket)
        .Method("UpdateTubePitch", &LauncherDrone::UpdateTubePitch)
        .Method("SwitchToRecon", &LauncherDrone::SwitchToRecon)
        .Method("ChangeCrosshair", &LauncherDrone::ChangeCrosshair)
        .Method("MainMenu", &LauncherDrone::MainMenu);
}

// ---- set-up ----

void LauncherDrone::OnFirstFrame() {
    // Without a rigid body the drone still updates its HUD, rotors and sound, but the flight step
    // applies no forces and LaunchRocket gives no kick.
    rb = engine::HandleTo(Get<engine::RigidBody>());
    StartRoutine(BatteryBlinker());
    StartRoutine(Timer());

    engine::Scene& scene = GetScene();
    droneController = engine::HandleTo(scene.FindComponent<DroneController>());
    // The roster's observation drone is kept as the fallback for SwitchToRecon. A missing roster
    // is logged and setup goes on; MainMenu then does nothing.
    if (auto* roster = droneController.Get())
        bayraktar = roster->bayraktar;
    else
        engine::log::Error("launcher " + Object().Name() +
                           ": the scene has no DroneController; rocket hits will not be reported");
    missionScript = engine::HandleTo(scene.FindComponent<MissionScript>());
    freeplayScript = engine::HandleTo(scene.FindComponent<Freeplay>());
    // The match manager is recognised by offering a method called "SetDroneType", not by its
    // class. The first such component on "Game Manager" wins, and the handle stays null outside a
    // match.
    manager = nullptr;
    if (SceneObject* gm = scene.FindByName("Game Manager"))
        for (const auto& c : gm->Components())
            if (c->Type().FindMethod("SetDroneType")) {
                manager = engine::Handle<engine::Component>(c);
                break;
            }

    if (auto* roster = droneController.Get())
        if (auto* feed = roster->killFeed.Get()) feed->ClearLines();

    // Must follow the three controller lookups above: with their handles still unset, the choice
    // would fall back to rocket 0.
    SelectRocket();

    multirotor::FindFeedGlitch(scene, "launcher " + Object().Name(), volume, glitchEffect);
    multirotor::ReadStickSettings(GetRuntime(), sensitivity, invertPitch);
    cameraUptiltAsBuilt = multirotor::ApplyCameraUptilt(GetRuntime(), thisCamera.Get());

    // The two lists run in parallel: entry n of each belongs to child n of the tilt line, so they
    // must be filled together. Clearing first keeps a second run from doubling the entries.
    childTransforms.clear();
    initialChildRotations.clear();
    if (auto* line = tiltLine.Get())
        for (size_t c = 0; c < line->ChildCount(); ++c) {
            childTransforms.push_back(line->Child(c)->Self());
            initialChildRotations.push_back(line->Child(c)->LocalRotation());
        }

    if (auto* slider = pitchSlider.Get()) {
        // The slider lives on this drone's HUD, but a handle keeps a late notification harmless.
        engine::Handle<LauncherDrone> self = engine::HandleTo(this);
        // Adding the listener does not apply the slider's present value, so the tube keeps its own
        // pitch until the slider first moves.
        slider->changeListeners.push_back([self](float value) {
            if (LauncherDrone* d = self.Get()) d->UpdateTubePitch(value);
        });
    }
}

// The first controller that exists decides alone, in the order mission, free play, match manager.
// If a mission holds -1 while free play holds 2, the result is rocket 0, not rocket 2.
void LauncherDrone::SelectRocket() {
    int index = -1;
    if (auto* m = missionScript.Get())
        index = m->droneSelected;
    else if (auto* f = freeplayScript.Get())
        index = f->droneSelected;
    else if (auto* g = manager.Get())
        index = ReflectedIndex(*g);
    if (index < 0) index = 0;  // no controller chose: the first rocket, as the picker starts
    // Only the chosen model is switched on and none is switched off, so the others must start
    // hidden. Models and rockets are checked against their own list lengths, since the two lists
    // are filled separately.
    if (index < static_cast<int>(warheadModel.size()))
        if (auto* model = warheadModel[index].Get()) model->SetActive(true);
    if (index < static_cast<int>(rockets.size()))
        rocket = rockets[index];
    else
        engine::log::Warning("launcher " + Object().Name() + ": no rocket for armament " +
                             std::to_string(index) + "; it keeps \"" + rocket + "\"");
}

// ---- the flight step ----

void LauncherDrone::OnPhysicsStep() {
    SceneObject& self = Object();
    const float dt = Time().fixedDeltaTime;
    auto* ty = throttle_yaw_joystick.Get();
    auto* pr = pitch_roll_joystick.Get();
    const float T = ty ? ty->Vertical() : 0;

    // The signal depends on the drone's height alone, not on its distance from anything.
    networkStrength = multirotor::SignalStrength(self.Position().y);
    SetLabel(networkUI, engine::FormatInt(networkStrength));
    if (auto* glitch = glitchEffect.Get()) multirotor::ShowLinkQuality(*glitch, networkStrength);

    // Basic flight with the drone's own gains: no mode writes them, and the body keeps its template's
    // damping.
    if (auto* body = rb.Get()) {
        multirotor::Thrust(*body, self.Position().y, T, throttle_force, baseline_throttle,
                           front_throttle + pitch_force, true);
        // A missing joystick counts as a centred one. The arguments go yaw, pitch, roll: yaw comes
        // from the throttle stick's horizontal axis, the other two from the second stick.
        multirotor::StickTorques(*body, ty ? ty->Horizontal() : 0, pr ? pr->Vertical() : 0,
                                 pr ? pr->Horizontal() : 0,
                                 {yaw_force, pitch_force, roll_force, sensitivity, invertPitch});
        // RotX and RotZ go through the clamp before the stabilization uses them; in the other
        // order it would work with the previous step's angles.
        multirotor::ClampAttitude(
            self, body, {negative_Rotation_X, positive_Rotation_X, negative_Rotation_Z, positive_Rotation_Z},
            RotX, RotZ);
        // The roll correction grows with the bank in either direction: a RotZ of 25 or -25 gives
        // 0.5, and 50 gives 1.
        multirotor::Stabilization(*body, self, roll_Stabilization_Force, pitch_Stabilization_Force,
                                  std::fabs(RotZ) / 50,
                                  DistanceGeneratorForX(RotX, negative_Rotation_X, positive_Rotation_X));
    }

    // Every rotor figure comes from the throttle's size, so pulling down counts like pushing up. A
    // centred stick gives 10 and a full one 60; the rotors then turn at 1100 or 3600 degrees per
    // second.
    const float a = std::fabs(T) * 50 + 10;
    rotorSpeed = engine::RoundToInt(a);
    SetLabel(rotorSpeedUI, "S " + engine::FormatInt(rotorSpeed));
    rotorsSpeed = a * 50 + 600;
    // The voltage shown follows the throttle and not any stored charge: 10 reads "3.81v" and 60
    // reads "3.86v".
    SetLabel(batteryUI, "3." + engine::FormatInt(rotorSpeed / 10 + 80) + "v");
    for (auto& r : rotor)
        if (auto* o = r.Get()) o->Rotate(Vec3(0, 0, -rotorsSpeed * dt));

    distorsionEffect = CalculateDistortionEffect();
    Distorsion(distorsionEffect);

    // The engine note closes part of its gap to the target each step: with a step of 0.02 s and a
    // smoothing speed of 5, a tenth of it. Clamping the share to 1 keeps a high speed from
    // overshooting.
    if (auto* sound = audioSource1.Get()) {
        targetPitch = minPitch + (maxPitch - minPitch) * std::min(std::fabs(T), 1.0f);
        sound->pitch += (targetPitch - sound->pitch) * engine::Clamp(dt * pitchSmoothSpeed, 0.0f, 1.0f);
    }

    if (auto* line = tiltLine.Get())
        multirotor::TurnHorizon(*line, self.LocalEulerAngles().z, childTransforms, initialChildRotations);
}

float LauncherDrone::CalculateDistortionEffect() {
    return multirotor::JammingAt(GetScene(), Object().Position());
}

void LauncherDrone::Distorsion(float intensity) {
    if (auto* glitch = glitchEffect.Get()) multirotor::ShowJamming(*glitch, intensity);
}

// ---- the launcher ----

void LauncherDrone::LaunchRocket() {
    // In a match every client fires its own copy; the pilot's client alone counts and keeps the buttons.
    auto* networked = dynamic_cast<NetworkedDrone*>(droneMP.Get());
    // Without a networked handler this is single play, and the local player is the pilot. Other
    // clients' copies skip the count, so rocketsLeft and the buttons stay untouched there.
    const bool pilot = !networked || networked->IsOwnedHere();
    if (pilot) {
        // Leaving here keeps an empty launcher from making the shot sound or kicking the drone.
        if (rocketsLeft <= 0) return;
        engine::log::Info("LAUNCHED");
        // The rocket is counted before the launch is tried, so a shot that finds no muzzle or
        // template still uses one up. Starting from 2, the second shot reaches 0 and swaps the
        // launch button for the next button.
        rocketsLeft -= 1;
        if (rocketsLeft <= 0) {
            if (auto* b = launchButton.Get()) b->SetActive(false);
            if (auto* b = nextButton.Get()) b->SetActive(true);
        }
    }
    if (auto* source = audioSource1.Get(); source && !shotSound.empty()) source->PlayOneShot(shotSound);

    // The tubes fire second first, then first; a count past two still kicks the drone but finds no tube.
    if (rocketTubeIndex == 0)
        Launch(rocketOrigin_1.Get(), rocketLaunchFX_1);
    else if (rocketTubeIndex == 1)
        Launch(rocketOrigin_2.Get(), rocketLaunchFX_2);

    // The recoil is a single turning impulse about the drone's right axis, so it pitches the nose
    // and does not push the drone back. The sign of blowBackForce sets the direction.
    if (auto* body = rb.Get())
        body->AddTorque(Object().RightDir() * blowBackForce, engine::ForceMode::Impulse);
    rocketTubeIndex -= 1;
}

// Spawns the rocket at the muzzle, tells it who fired it, pushes it off and plays the tube's
// effects. A missing muzzle or template ends the launch with a warning and no effects, though the
// caller's sound and recoil still happen.
void LauncherDrone::Launch(SceneObject* origin,
                           const std::vector<engine::Handle<engine::render::ParticleEmitter>>& fx) {
    if (!origin) {
        engine::log::Warning("launcher " + Object().Name() +
                             ": a rocket tube has no muzzle; nothing launched");
        return;
    }
    SceneObject* launched = GetScene().Spawn(rocket, origin->Position(), origin->Rotation());
    if (!launched) {
        engine::log::Warning("launcher " + Object().Name() + ": no rocket template \"" + rocket + "\"");
        return;
    }
    // The rocket learns its launcher before it is pushed. In a match each networked munition
    // component is told; otherwise the rocket's own script is.
    if (auto* networked = dynamic_cast<NetworkedDrone*>(droneMP.Get())) {
        for (const auto& c : launched->Components())
            if (auto* munition = dynamic_cast<NetworkedMunition*>(c.get())) munition->ReleasedBy(*networked);
    } else if (auto* script = launched->Get<RocketScript>()) {
        script->LaunchedBy(*this);
    }
    // As an impulse, the push gives a speed of rocketForce divided by the rocket's mass: 100 on 2
    // kg is 50 m/s. The drone's own velocity is not added here.
    if (auto* body = launched->Get<engine::RigidBody>())
        body->AddForce(origin->Forward() * rocketForce, engine::ForceMode::Impulse);
    for (const auto& e : fx)
        if (auto* emitter = e.Get()) emitter->Play();
}

void LauncherDrone::UpdateTubePitch(float value) {
    SceneObject* tube = tubeTransform.Get();
    if (!tube) return;
    // The value replaces the pitch and is not added to it, so sending 10 twice leaves the tube at
    // 10 degrees. Yaw and roll are read back and kept.
    const Vec3 e = tube->LocalEulerAngles();
    tube->SetLocalEulerAngles(Vec3(value, e.y, e.z));
}

void LauncherDrone::SwitchToRecon() {
    bool shown = false;
    if (auto* m = missionScript.Get())
        if (auto* recon = m->bayraktar.Get()) {
            recon->SetActive(true);
            shown = true;
        }
    // The free-play controller holds no observation drone of its own yet; the roster's stands in, and
    // does so in scenes with no controller at all (the training range).
    if (!shown)
        if (auto* recon = bayraktar.Get()) recon->SetActive(true);
    // This drone's flight step stops refreshing the effect once the drone is gone, so its last
    // noise would otherwise stay on the picture.
    if (auto* glitch = glitchEffect.Get()) {
        // The observation drone's camera has a clean link.
        glitch->SetAll(0);
        glitch->SetVignette(0);
        glitch->SetGrain(0);
    }
    // Kept last because the object destroyed is the one carrying this script.
    GetScene().Destroy(&Object());
}

void LauncherDrone::ChangeCrosshair(int index) {
    // Crosshairs count from 1, and each needs both an image and a stripe, so the shorter list sets
    // the limit: with 4 images and 3 stripes, 4 is refused. Refusing before anything is hidden
    // leaves the current crosshair showing.
    const size_t count = std::min(crosshairImage.size(), crosshairStripe.size());
    if (index < 1 || static_cast<size_t>(index) > count) {
        engine::log::Warning("crosshair " + std::to_string(index) + " does not exist; the crosshair stays");
        return;
    }
    for (auto* list : {&crosshairImage, &crosshairStripe})
        for (auto& h : *list)
            if (auto* o = h.Get()) o->SetActive(false);
    if (auto* o = crosshairImage[index - 1].Get()) o->SetActive(true);
    if (auto* o = crosshairStripe[index - 1].Get()) o->SetActive(true);
}

void LauncherDrone::MainMenu() {
    if (auto* roster = droneController.Get()) roster->MainMenu();
}

void LauncherDrone::MissionCheck() {
    // Outside a mission the handle is null and nothing is checked.
    if (auto* mission = missionScript.Get()) mission->DroneExplosionCheck();
}

// ---- HUD routines ----

engine::Routine LauncherDrone::BatteryBlinker() {
    // OnFirstFrame hands this routine to StartRoutine, as it does the flight timer below.
    return multirotor::BlinkLowBattery(lowBattery, blinkingRate);
}

engine::Routine LauncherDrone::Timer() {
    return multirotor::CountFlightTime(timer);
}

}  // namespace game
