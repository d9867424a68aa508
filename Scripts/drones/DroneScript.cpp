/*
 * Flies a drone on the physics step and turns its strike into an explosion. Set-up finds the
 * scene's controllers, copies the chosen warhead's row into the single-value fields and starts two
 * HUD routines. Each physics step then reads the sticks, runs one flight mode and refreshes the
 * HUD, rotors, jamming and motor sound. A strike runs the blast passes first, because they set the
 * penetration flag that the vehicle damage passes on; kill feed and mission check follow.
 */
#include "Scripts/drones/DroneScript.h"

#include <algorithm>
#include <cmath>

#include "Scripts/drones/BlastPasses.h"
#include "Scripts/drones/DroneScriptReflection.h"
#include "Scripts/drones/Jammer.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/shared/Angles.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehiclePart.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/GlitchEffect.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Widget.h"

namespace game {

using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

namespace {

// Above this height the motors give no thrust at all, so gravity caps the climb.

// The tuning each flight mode writes when it takes over.
struct ModeTuning {
    const char* name;
    float linearDamping;
    float throttleForce;
    float yawForce;
    float rollForce;
    float rollStabilization;
    float pitchStabilization;
};
// Rows are indexed by flightModeIndex, so their order has to match the switch in OnPhysicsStep.
// Acro+ has the 0.25 damping of Acro but the yaw 1.4 and roll 0.11 of Basic.
constexpr ModeTuning kModes[3] = {
    {"Basic", 1, 15, 1.4f, 0.11f, 2, 0.4f},
    {"Acro", 0.25f, 15, 2.5f, 0.5f, 2, 0.6f},
    {"Acro+", 0.25f, 15, 1.4f, 0.11f, 1.2f, 0.4f},
};

void SetLabel(const engine::Handle<engine::ui::TextLabel>& label, std::string text) {
    if (auto* l = label.Get()) l->SetText(std::move(text));
}

}  // namespace

void DroneScript::Describe(engine::Describer<DroneScript>& d) {
    DescribeDroneScript(d);
}

// ---- set-up ----

void DroneScript::OnFirstFrame() {
    rb = engine::HandleTo(Get<engine::RigidBody>());
    StartRoutine(BatteryBlinker());
    StartRoutine(Timer());

    engine::Scene& scene = GetScene();
    droneController = engine::HandleTo(scene.FindComponent<DroneController>());
    if (auto* roster = droneController.Get())
        bayraktar = roster->bayraktar;
    else
        engine::log::Error("drone " + Object().Name() +
                           ": the scene has no DroneController; strikes will not be reported");
    missionScript = engine::HandleTo(scene.FindComponent<MissionScript>());
    freeplayScript = engine::HandleTo(scene.FindComponent<Freeplay>());

    if (auto* roster = droneController.Get())
        if (auto* feed = roster->killFeed.Get()) feed->ClearLines();

    SelectWarhead();

    multirotor::FindFeedGlitch(scene, "drone " + Object().Name(), volume, glitchEffect);
    multirotor::ReadStickSettings(GetRuntime(), sensitivity, invertPitch);

    // The two lists are filled side by side: entry i of both belongs to the same child of
    // tiltLine, and TurnHorizon receives them as a pair.
    childTransforms.clear();
    initialChildRotations.clear();
    if (auto* line = tiltLine.Get()) {
        for (size_t c = 0; c < line->ChildCount(); ++c) {
            childTransforms.push_back(line->Child(c)->Self());
            initialChildRotations.push_back(line->Child(c)->LocalRotation());
        }
    }
}

void DroneScript::SelectWarhead() {
    int index = -1;
    if (auto* m = missionScript.Get())
        index = m->droneSelected;
    else if (auto* f = freeplayScript.Get())
        index = f->droneSelected;
    if (index < 0) return;  // no controller chose one: the single values above stand

    // Copies one value only when its column reaches that far. With index 3, a column of three
    // entries leaves the value as it was.
    auto rowOf = [index](const auto& column, auto& value) {
        if (index < static_cast<int>(column.size())) value = column[index];
    };
    // The shortest of the six number columns decides whether to warn, not what is copied. With
    // index 2, five columns of four entries and one of two, rows is 2: the warning appears, yet
    // five values are still taken from the table.
    size_t rows = std::min({penetrationDistances.size(), explosiveYields.size(), explosiveForces.size(),
                            lethalFrags.size(), startleDistances.size(), droneDamages.size()});
    if (static_cast<size_t>(index) >= rows)
        engine::log::Warning("drone " + Object().Name() + ": warhead " + std::to_string(index) +
                             " is missing from its warhead table; the missing values keep their defaults");
    rowOf(penetrationDistances, penetrationDistance);
    rowOf(explosiveYields, explosiveYield);
    rowOf(explosiveForces, explosiveForce);
    rowOf(lethalFrags, lethalFrag);
    rowOf(startleDistances, startleDistance);
    rowOf(droneDamages, droneDamage);
    if (index < static_cast<int>(warheadModel.size()))
        if (auto* model = warheadModel[index].Get()) model->SetActive(true);
    rowOf(explosions, explosion);
}

// ---- the flight step ----

void DroneScript::OnPhysicsStep() {
    SceneObject& self = Object();
    const float dt = Time().fixedDeltaTime;
    auto* throttleStick = throttle_yaw_joystick.Get();
    const float T = throttleStick ? throttleStick->Vertical() : 0;

    networkStrength = multirotor::SignalStrength(self.Position().y);
    SetLabel(networkUI, engine::FormatInt(networkStrength));
    if (auto* glitch = glitchEffect.Get()) multirotor::ShowLinkQuality(*glitch, networkStrength);

    // In the levelled modes the images show the attitude as the clamp measures it, so a nose a hair past
    // straight down does not flip the roll image half round.
    Vec3 attitude = self.LocalEulerAngles();
    if (flightModeIndex == 0 || flightModeIndex == 2) {
        const multirotor::LimitedAttitude a = multirotor::MeasureAttitude(self, Limits());
        attitude = Vec3(NormalizeAnglePositive(a.x), a.y, NormalizeAnglePositive(a.z));
    }
    // The HUD rides on the drone; its images turn in the screen plane, so "world" here is the screen.
    if (auto* img = pitch_Image.Get()) engine::ui::SetCanvasAngle(*img, attitude.x);
    if (auto* img = roll_Image.Get()) engine::ui::SetCanvasAngle(*img, attitude.z);

    // OnContactBegin compares this stored value with speedTreshold, so a strike is judged by the
    // speed sampled in the latest step and not by one read from the contact.
    speed = rb ? glm::length(rb->Velocity()) : 0;

    switch (flightModeIndex) {
        case 2:
            FlyAcroPlus();
            break;
        case 1:
            FlyAcro();
            break;
        case 0:
            FlyBasic();
            break;
        default:
            break;  // no such mode: the drone flies without thrust or control
    }

    // Throttle up and down count alike. A centred stick gives 10, so the HUD reads S 10 and the
    // rotors turn at 10 * 50 + 600 = 1100; a stick at 1 gives 60 and 3600.
    const float a = std::fabs(T) * 50 + 10;
    rotorSpeed = engine::RoundToInt(a);
    SetLabel(rotorSpeedUI, "S " + engine::FormatInt(rotorSpeed));
    rotorsSpeed = a * 50 + 600;
    // The voltage text follows the stick, not a stored charge: rotorSpeed 10 gives 10 / 10 + 80 =
    // 81 and shows 3.81v, while 60 shows 3.86v.
    SetLabel(batteryUI, "3." + engine::FormatInt(rotorSpeed / 10 + 80) + "v");
    for (auto& r : rotor)
        if (auto* o = r.Get()) o->Rotate(Vec3(0, 0, -rotorsSpeed * dt));

    distorsionEffect = CalculateDistortionEffect();
    Distorsion(distorsionEffect);

    if (auto* sound = audioSource1.Get()) {
        targetPitch = minPitch + (maxPitch - minPitch) * std::min(std::fabs(T), 1.0f);
        // Closes a fraction of the remaining gap each step. With dt 0.02 and pitchSmoothSpeed 5
        // that is a tenth; the clamp at 1 keeps a large product from overshooting the target.
        sound->pitch += (targetPitch - sound->pitch) * engine::Clamp(dt * pitchSmoothSpeed, 0.0f, 1.0f);
    }

    ArtificialHorizonHandler();
}

// Called every step by the active mode, but writes the tuning only on a change of mode;
// flightModeCheck marks the one already applied. Values altered afterwards therefore last until
// the next switch. The mode indexes both tables unchecked and must be 0 to 2.
void DroneScript::ApplyModeSetup(int mode) {
    if (flightModeCheck.size() < 3) flightModeCheck.resize(3, false);
    if (flightModeCheck[mode]) return;
    for (int m = 0; m < 3; ++m)
        flightModeCheck[m] = (m == mode);
    const ModeTuning& t = kModes[mode];
    if (auto* body = rb.Get()) body->drag = t.linearDamping;
    throttle_force = t.throttleForce;
    yaw_force = t.yawForce;
    roll_force = t.rollForce;
    roll_Stabilization_Force = t.rollStabilization;
    pitch_Stabilization_Force = t.pitchStabilization;
    engine::log::Info(std::string("Current Flight Mode: ") + t.name);
}

void DroneScript::FlyBasic() {
    FlyMode(0, true);
}

void DroneScript::FlyAcro() {
    // Acro is the free mode: no forward push from the throttle, no attitude limits, no self-levelling.
    FlyMode(1, false);
}

void DroneScript::FlyAcroPlus() {
    FlyMode(2, true);
}

void DroneScript::FlyMode(int mode, bool levelled) {
    ApplyModeSetup(mode);
    auto* ty = throttle_yaw_joystick.Get();
    auto* pr = pitch_roll_joystick.Get();
    Thrust(ty ? ty->Vertical() : 0, levelled);
    Torques(ty ? ty->Horizontal() : 0, pr ? pr->Vertical() : 0, pr ? pr->Horizontal() : 0);
    if (!levelled) return;
    // The clamp goes before the levelling, which works from RotX and RotZ as ClampAttitude leaves
    // them.
    ClampRotation();
    // Roll distance ignores the side: a RotZ of 25 or -25 gives 0.5. Pitch is measured against its
    // own two limits, which need not be symmetric.
    Stabilization(std::fabs(RotZ) / 50,
                  DistanceGeneratorForX(RotX, negative_Rotation_X, positive_Rotation_X));
}

// pitch_force has two uses: here it adds to the forward push, and in Torques it is passed along
// with the pitch stick. No mode row sets it, so it carries over from one mode to the next.
void DroneScript::Thrust(float throttle, bool forward) {
    if (auto* body = rb.Get())
        multirotor::Thrust(*body, Object().Position().y, throttle, throttle_force, baseline_throttle,
                           front_throttle + pitch_force, forward);
}

void DroneScript::Torques(float yawStick, float pitchStick, float rollStick) {
    if (auto* body = rb.Get())
        multirotor::StickTorques(*body, yawStick, pitchStick, rollStick,
                                 {yaw_force, pitch_force, roll_force, sensitivity, invertPitch});
}

multirotor::AttitudeLimits DroneScript::Limits() const {
    return {negative_Rotation_X, positive_Rotation_X, negative_Rotation_Z, positive_Rotation_Z};
}

void DroneScript::ClampRotation() {
    multirotor::ClampAttitude(Object(), rb.Get(), Limits(), RotX, RotZ);
}

void DroneScript::Stabilization(float distanceZ, float distanceX) {
    if (auto* body = rb.Get())
        multirotor::Stabilization(*body, Object(), roll_Stabilization_Force, pitch_Stabilization_Force,
                                  distanceZ, distanceX);
}

void DroneScript::ArtificialHorizonHandler() {
    if (auto* line = tiltLine.Get())
        multirotor::TurnHorizon(*line, Object().LocalEulerAngles().z, childTransforms, initialChildRotations);
}

// ---- jamming ----

float DroneScript::CalculateDistortionEffect() {
    return multirotor::JammingAt(GetScene(), Object().Position());
}

void DroneScript::Distorsion(float intensity) {
    if (auto* glitch = glitchEffect.Get()) multirotor::ShowJamming(*glitch, intensity);
}

// ---- the strike ----

void DroneScript::OnContactBegin(const engine::Contact& contact) {
    if (droneMP) return;  // the networked hit handler resolves multiplayer hits
    engine::Shape* touched = contact.otherShape;
    if (!touched) return;
    SceneObject& other = touched->Object();
    if (!hasExploded && other.Tag() == tag::Vehicle) {
        Vehicle* vehicle = other.Root()->Get<Vehicle>();
        HandleExplosion(contact);
        // Health is tested after the blast passes have run. ApplyDamageToVehicle starts the feed
        // itself on success, so the call here covers a wreck, a root without a Vehicle and a shape
        // without a VehiclePart.
        if (!(vehicle && vehicle->Health > 0 && ApplyDamageToVehicle(vehicle, contact))) ShowKillFeed();
        MissionCheck();
    } else if (other.Tag() == tag::Armor) {
        // Reactive armour sets the warhead off at any speed.
        HandleExplosion(contact);
        ShowKillFeed();
        MissionCheck();
    } else if (other.Tag() != tag::Bounds && speed > speedTreshold) {
        // Other surfaces need a speed strictly above the threshold: with speedTreshold 5, touching
        // down at exactly 5 leaves the drone whole.
        HandleExplosion(contact);
        ShowKillFeed();
        MissionCheck();
    }
    // Anything else: the drone bounces or lands.
}

void DroneScript::HandleExplosion(const engine::Contact& contact) {
    SceneObject& self = Object();
    // The vehicle's health is read before the blast passes run, but reported after them.
    hasExploded = true;
    InfantryCheck();
    RaycastPenetration();
    DestructibleExplosion();

    // Fallback for a contact without points: the effect appears at the drone and faces straight
    // up. Otherwise only the first point is used.
    Vec3 point = self.Position(), normal(0, 1, 0);
    if (!contact.points.empty()) {
        point = contact.points.front().point;
        normal = contact.points.front().normal;
    }

    if (auto* recon = bayraktar.Get()) recon->SetActive(true);
    if (auto* cam = thisCamera.Get()) cam->SetActive(false);
    // The observation drone's camera has a clean link.
    if (auto* glitch = glitchEffect.Get()) {
        glitch->SetVignette(0);
        glitch->SetGrain(0);
    }

    finalPosition = self.Position();
    if (auto* recon = bayraktar ? bayraktar->Get<ReconScript>() : nullptr) {
        if (auto* marker = recon->explosionPosition.Get()) {
            marker->SetPosition(finalPosition);
            // The marker rides with whatever was hit, so the orbit follows a moving vehicle.
            if (contact.otherShape) marker->SetParent(contact.otherShape->Object().Root(), true);
        }
        if (auto* cam = recon->Camera.Get()) cam->LookAt(finalPosition);
    }

    if (!isExploded) {
        if (!explosion.empty()) {
            if (!GetScene().Spawn(explosion, point, engine::LookRotation(normal)))
                engine::log::Warning("drone " + self.Name() + ": no explosion effect \"" + explosion + "\"");
        }
        // Set even when the template name is empty or the spawn fails, so the effect is tried once
        // at most.
        isExploded = true;
    }

    for (engine::Shape* shape : self.GetAll<engine::Shape>())
        shape->SetEnabled(false);
    // The caller still uses this component afterwards, for damage, kill feed and mission check, so
    // it depends on the object outliving this line.
    GetScene().Destroy(&self);
}

// The selected warhead supplies the lethal and startle distances, while explosionRadius is not in
// its table. It still bounds the pass: with explosionRadius 10 and startleDistance 15, a soldier
// 12 m away is not startled.
void DroneScript::InfantryCheck() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world) return;
    BlastInfantry(*world, Object().Position(), explosionRadius, explosionMagnitude, lethalFrag,
                  startleDistance);
}

// Only ever sets the flag; a miss leaves it unchanged. The ray starts at penetrationOrigin when
// there is one, but its direction is the drone's forward in either case.
void DroneScript::RaycastPenetration() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    SceneObject* origin = penetrationOrigin.Get();
    if (!world) return;
    Vec3 from = origin ? origin->Position() : Object().Position();
    if (PenetrationRayFindsAmmo(*world, from, Object().Forward(), penetrationDistance)) penetration = true;
}

void DroneScript::DestructibleExplosion() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world) return;
    BlastDebris(*world, Object().Position(), explosiveYield, explosiveForce);
}

// Returns true only when the hit was reported to the vehicle. On false the caller starts the kill
// feed instead.
bool DroneScript::ApplyDamageToVehicle(Vehicle* vehicle, const engine::Contact& contact) {
    if (!vehicle || vehicle->Health <= 0 || !contact.otherShape) return false;
    auto* part = contact.otherShape->Object().Get<VehiclePart>();
    if (!part) return false;  // a plain hull shape: the warhead went off, but there is nothing to report
    vehicle->ReceivedHit(static_cast<float>(droneDamage), part->part, penetration);
    if (auto* mission = missionScript.Get())
        mission->ResetEnemyStatus();
    else if (auto* roster = droneController.Get(); roster && roster->freeplayScript)
        roster->freeplayScript->ResetEnemyStatus();
    ShowKillFeed();
    return true;
}

void DroneScript::ShowKillFeed() {
    // A vehicle's report starts the feed; a strike that reports to no vehicle starts it here, or the
    // lines of the soldiers it killed would stay hidden.
    if (auto* roster = droneController.Get())
        if (auto* feed = roster->killFeed.Get()) feed->StartShowing();
}

// Called last in each strike, after any vehicle damage has been reported, so the mission judges
// the result. Does nothing without a mission.
void DroneScript::MissionCheck() {
    if (auto* mission = missionScript.Get()) mission->DroneExplosionCheck();
}

// ---- operations ----

void DroneScript::FlightModeChange(int index) {
    // Other indices are ignored and the current mode stays. The tuning is written on the next
    // physics step, when the new mode first runs.
    if (index >= 0 && index <= 2) flightModeIndex = index;
}

void DroneScript::ChangeCrosshair(int index) {
    // The index counts from 1, and both lists must have the entry. With four images and three
    // stripes, count is 3 and index 4 is refused, so no image is chosen without its stripe.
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

void DroneScript::ResetJoystick() {
    if (auto* s = throttle_yaw_joystick.Get()) s->ResetJoystick();
    if (auto* s = pitch_roll_joystick.Get()) s->ResetJoystick();
    if (auto* body = rb.Get()) {
        body->SetVelocity(Vec3(0));
        body->SetAngularVelocity(Vec3(0));
    }
}

void DroneScript::LaunchRocket() {
    engine::log::Info("LAUNCHED");
    SceneObject* origin = rocketOrigin.Get();
    if (!isLauncher || rocket.empty() || !origin) {
        engine::log::Warning("Launcher, rocket, or rocket origin not set up properly.");
        return;
    }
    // No count and no link back to the drone: the tube fires whenever the button is pressed.
    SceneObject* launched = GetScene().Spawn(rocket, origin->Position(), origin->Rotation());
    if (!launched) {
        engine::log::Warning("drone " + Object().Name() + ": no rocket template \"" + rocket + "\"");
        return;
    }
    // An impulse acts at once and is divided by the rocket's mass, so a heavier rocket leaves
    // slower with the same rocketForce.
    if (auto* body = launched->Get<engine::RigidBody>())
        body->AddForce(origin->Forward() * rocketForce, engine::ForceMode::Impulse);
    for (const auto& fx : rocketLaunchFX)
        if (auto* emitter = fx.Get()) emitter->Play();
    // Recoil: a single kick about the drone's right axis, which pitches it; the sign of
    // blowBackForce decides the direction.
    if (auto* body = rb.Get())
        body->AddTorque(Object().RightDir() * blowBackForce, engine::ForceMode::Impulse);
}

void DroneScript::MainMenu() {
    if (auto* roster = droneController.Get()) roster->MainMenu();
}

// ---- HUD routines ----

engine::Routine DroneScript::BatteryBlinker() {
    // Hands back the helper's routine as it is; OnFirstFrame starts it.
    return multirotor::BlinkLowBattery(lowBattery, blinkingRate);
}

engine::Routine DroneScript::Timer() {
    return multirotor::CountFlightTime(timer);
}

}  // namespace game
