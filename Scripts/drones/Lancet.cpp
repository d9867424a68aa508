/*
 * Holds a munition still until launch, steers it toward the points the player taps, and turns its
 * first contact into a strike. OnFirstFrame looks up the scene's controllers and the feed effect
 * that the strike later relies on. Launch sets isLaunched, which lets OnFrame call Steer; a tap
 * there changes targetRotation, and the attitude then follows it frame by frame while the velocity
 * is kept along the nose. OnContactBegin reports a vehicle hit, passes the view to the observation
 * drone, runs the infantry, penetration and debris passes and ends in Explode. The passes read the
 * munition's own position and heading, so they have to run before Explode takes it out of the
 * scene.
 */
#include "Scripts/drones/Lancet.h"

#include <cmath>
#include <optional>

#include "Scripts/drones/BlastPasses.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehiclePart.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/render/GlitchEffect.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"

namespace game {

using engine::Quat;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr float kOrigin = 0.00001f;  // a point this close to the screen origin is no tap
}

void Lancet::Describe(engine::Describer<Lancet>& d) {
    d.Field("launchForce", &Lancet::launchForce)
        .Field("maxTurnRate", &Lancet::maxTurnRate)
        .Field("turnSpeed", &Lancet::turnSpeed)
        .Field("acceleration", &Lancet::acceleration)
        .Field("useMouseInput", &Lancet::useMouseInput)
        .Field("camera", &Lancet::camera)
        .Field("pitchSlider", &Lancet::pitchSlider)
        .Field("launchButton", &Lancet::launchButton)
        .Field("launchAudioSource", &Lancet::launchAudioSource)
        .Field("loopAudioSource", &Lancet::loopAudioSource)
        .Field("fadeInDuration", &Lancet::fadeInDuration)
        .Field("isLaunched", &Lancet::isLaunched)
        .Field("rb", &Lancet::rb)
        .Field("targetRotation", &Lancet::targetRotation)
        .Field("explosion", &Lancet::explosion)
        .Field("vehicleDamage", &Lancet::vehicleDamage)
        .Field("explosionRadius", &Lancet::explosionRadius)
        .Field("startleDistance", &Lancet::startleDistance)
        .Field("explosionMagnitude", &Lancet::explosionMagnitude)
        .Field("lethalFrag", &Lancet::lethalFrag)
        .Field("penetrationOrigin", &Lancet::penetrationOrigin)
        .Field("penetrationDistance", &Lancet::penetrationDistance)
        .Field("penetration", &Lancet::penetration)
        .Field("explosiveYield", &Lancet::explosiveYield)
        .Field("explosiveForce", &Lancet::explosiveForce)
        .Field("callsign", &Lancet::callsign)
        .Field("droneMP", &Lancet::droneMP)
        .Field("finalPosition", &Lancet::finalPosition)
        .Field("droneController", &Lancet::droneController)
        .Field("missionScript", &Lancet::missionScript)
        .Field("freeplayScript", &Lancet::freeplayScript)
        .Field("bayraktar", &Lancet::bayraktar)
        .Field("volume", &Lancet::volume)
        .Field("glitchEffect", &Lancet::glitchEffect);
    d.Method("Launch", &Lancet::Launch).Method("UpdateCameraPitch", &Lancet::UpdateCameraPitch);
}

// ---- set-up ----

void Lancet::OnFirstFrame() {
    rb = engine::HandleTo(Get<engine::RigidBody>());
    // Without this the munition would drop from its place before launch. Gravity is not switched
    // back on in Launch, so the flight path does not sag either.
    if (auto* body = rb.Get()) body->useGravity = false;
    // Starting from the present attitude makes Steer hold course until the first tap. The field's
    // default, the identity rotation, would swing the munition toward the world axes right after
    // launch.
    targetRotation = Object().Rotation();

    engine::Scene& scene = GetScene();
    droneController = engine::HandleTo(scene.FindComponent<DroneController>());
    if (auto* roster = droneController.Get())
        bayraktar = roster->bayraktar;
    else
        engine::log::Error("munition " + Object().Name() +
                           ": the scene has no DroneController; strikes will not be reported");
    missionScript = engine::HandleTo(scene.FindComponent<MissionScript>());
    freeplayScript = engine::HandleTo(scene.FindComponent<Freeplay>());
    if (auto* roster = droneController.Get())
        if (auto* feed = roster->killFeed.Get()) feed->ClearLines();

    volume = engine::HandleTo(scene.Find("FPV PP"));
    glitchEffect = volume ? engine::HandleTo(volume->Get<engine::render::GlitchEffect>()) : nullptr;
    // The munition's link is never jammed: the feed starts and stays clean.
    if (auto* glitch = glitchEffect.Get())
        glitch->SetAll(0);
    else
        engine::log::Error("munition " + Object().Name() + ": no object \"FPV PP\" with a glitch effect");

    // The loop is silenced here and started by Launch, so that FadeInSound raises it from zero
    // without a jump.
    if (auto* loop = loopAudioSource.Get()) {
        loop->volume = 0;
        loop->loop = true;
    }

    if (auto* slider = pitchSlider.Get()) {
        // The listener holds a handle, not a bare pointer, so a slider change that arrives after
        // the munition has been destroyed finds nothing and does nothing.
        engine::Handle<Lancet> self = engine::HandleTo(this);
        slider->changeListeners.push_back([self](float value) {
            if (Lancet* munition = self.Get()) munition->UpdateCameraPitch(value);
        });
    }
}

// ---- flight ----

void Lancet::OnFrame() {
    if (isLaunched) Steer();
}

void Lancet::Steer() {
    SceneObject& self = Object();
    if (auto* input = engine::input::InputSystem::Of(GetRuntime())) {
        std::optional<Vec2> tap;
        if (useMouseInput) {
            if (input->MousePressed(0)) tap = input->MousePosition();
        } else if (input->TouchCount() > 0 && input->GetTouch(0).phase == engine::input::TouchPhase::Began) {
            // Only the frame a finger lands counts: holding it there does not keep turning.
            tap = input->GetTouch(0).position;
        }
        if (tap && glm::length(*tap) >= kOrigin) {
            const Vec2 screen = input->ScreenSize();
            const float halfW = screen.x / 2, halfH = screen.y / 2;
            // The tap's offset from the screen centre is scaled to -1..1 per axis, then to
            // degrees. On a 1920 x 1080 screen with maxTurnRate 30, a tap at (1440, 270) gives
            // pitch 30 * 270 / 540 = 15, nose down, and yaw 30 * 480 / 960 = 15, to the right.
            const float pitch = maxTurnRate * (-(tap->y - halfH) / halfH);
            const float yaw = maxTurnRate * ((tap->x - halfW) / halfW);
            // Multiplying on the right applies the turn in the munition's own frame. It starts
            // from the current attitude, not from the old target, so a new tap replaces an
            // unfinished turn and does not add to it.
            targetRotation = self.Rotation() * engine::QuatFromEuler(Vec3(pitch, yaw, 0));
        }
    }

    // The clamp keeps a long frame from overshooting the target: with turnSpeed 5 a frame of 0.02
    // s covers a tenth of the remaining turn, and one of 0.2 s or more covers all of it.
    const float t = engine::Clamp(turnSpeed * Time().deltaTime, 0.0f, 1.0f);
    const Vec3 e = engine::EulerFromQuat(engine::Nlerp(self.Rotation(), targetRotation, t));
    // Rebuilt from pitch and yaw alone: the munition never rolls.
    self.SetRotation(engine::QuatFromEuler(Vec3(e.x, e.y, 0)));

    if (auto* body = rb.Get()) {
        const Vec3 nose = self.Forward();
        // The whole speed is turned into the new nose direction, so a turn costs no speed and
        // leaves no sideways drift. This must follow SetRotation, or the velocity would lag one
        // frame behind the attitude.
        body->SetVelocity(nose * glm::length(body->Velocity()));
        // Queued each frame; frames between two physics steps add up (intended).
        body->AddForce(nose * acceleration, engine::ForceMode::Acceleration);
    }
}

void Lancet::UpdateCameraPitch(float value) {
    SceneObject* cam = camera.Get();
    if (!cam) return;
    const Vec3 e = cam->LocalEulerAngles();
    cam->SetLocalEulerAngles(Vec3(value, e.y, e.z));
}

void Lancet::Launch() {
    isLaunched = true;
    // The velocity is set outright, so launchForce acts as a speed and the body's mass does not
    // matter.
    if (auto* body = rb.Get()) body->SetVelocity(Object().Forward() * launchForce);
    if (auto* b = launchButton.Get()) b->SetActive(false);
    if (auto* s = launchAudioSource.Get()) s->Play();
    if (auto* loop = loopAudioSource.Get()) {
        loop->Play();
        StartRoutine(FadeInSound(loopAudioSource, fadeInDuration));
    }
}

// The source is looked up again after each wait because it may be gone by then. A duration of zero
// skips the loop, and with it the division, and goes straight to full volume.
engine::Routine Lancet::FadeInSound(engine::Handle<engine::audio::SoundSource> source, float duration) {
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += Time().deltaTime;
        if (auto* s = source.Get()) s->volume = engine::Clamp(elapsed / duration, 0.0f, 1.0f);
        co_await engine::NextFrame();
    }
    if (auto* s = source.Get()) s->volume = 1;
}

// ---- the strike ----

void Lancet::OnContactBegin(const engine::Contact& contact) {
    if (droneMP) return;  // the networked hit handler resolves multiplayer hits
    if (detonated_ || !contact.otherShape) return;
    // A contact without a shape does not use up the strike. The flag is set before the passes so
    // that further contacts in the same frame cannot repeat them.
    detonated_ = true;
    engine::log::Info("LANCET HIT");

    SceneObject& touched = contact.otherShape->Object();
    // Scenery without a body has no body object to ask, so the touched shape's object stands in
    // for it.
    SceneObject& hit = contact.otherBody ? contact.otherBody->Object() : touched;
    auto* part = touched.Get<VehiclePart>();
    // Our vehicles are one body whose part shapes carry the "Vehicle" tag, so the touched part's tag
    // counts as well as that of the body's object.
    if ((hit.Tag() == tag::Vehicle || touched.Tag() == tag::Vehicle) && part) {
        engine::log::Info("LANCET HIT VEHICLE");
        // No health test: a wreck struck again is reported again.
        if (Vehicle* vehicle = hit.FindInParents<Vehicle>())
            vehicle->ReceivedHit(static_cast<float>(vehicleDamage), part->part, true);
        engine::log::Info("LANCET HIT " + (hit.Parent() ? hit.Parent()->Name() : std::string()));
        HandOverView(touched);
        if (auto* roster = droneController.Get())
            if (auto* feed = roster->killFeed.Get()) feed->StartShowing();
    } else {
        engine::log::Info("LANCET HIT SOMETHING ELSE " + touched.Name());
        HandOverView(touched);
    }

    InfantryCheck();
    RaycastPenetration();
    DestructibleExplosion();
    Explode();
}

// Runs for both kinds of hit. The marker is moved to the strike point first and then attached to
// the root of what was hit, so that it travels along with a moving vehicle.
void Lancet::HandOverView(SceneObject& touched) {
    if (auto* recon = bayraktar.Get()) recon->SetActive(true);
    if (auto* glitch = glitchEffect.Get()) {
        // The observation drone's camera has a clean link.
        glitch->SetVignette(0);
        glitch->SetGrain(0);
    }
    finalPosition = Object().Position();
    if (auto* recon = bayraktar ? bayraktar->Get<ReconScript>() : nullptr)
        if (auto* marker = recon->explosionPosition.Get()) {
            marker->SetPosition(finalPosition);
            marker->SetParent(touched.Root(), true);
        }
}

void Lancet::InfantryCheck() {
    if (auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>())
        BlastInfantry(*world, Object().Position(), explosionRadius, explosionMagnitude, lethalFrag,
                      startleDistance);
}

void Lancet::RaycastPenetration() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world) return;
    SceneObject* origin = penetrationOrigin.Get();
    // The origin object supplies just the starting point; the ray's direction is the munition's
    // own nose. Without an origin object the ray starts at the munition's position.
    Vec3 from = origin ? origin->Position() : Object().Position();
    if (PenetrationRayFindsAmmo(*world, from, Object().Forward(), penetrationDistance)) penetration = true;
}

void Lancet::DestructibleExplosion() {
    if (auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>())
        BlastDebris(*world, Object().Position(), explosiveYield, explosiveForce);
}

// A mission takes precedence over free play, which is reached through the roster. The enemy status
// is reset before MissionCheck, so the mission's explosion check runs on the reset state. An empty
// effect name skips the spawn without a warning.
void Lancet::Explode() {
    if (auto* mission = missionScript.Get())
        mission->ResetEnemyStatus();
    else if (auto* roster = droneController.Get(); roster && roster->freeplayScript)
        roster->freeplayScript->ResetEnemyStatus();
    MissionCheck();
    SceneObject& self = Object();
    if (!explosion.empty() &&
        !GetScene().Spawn(explosion, self.Position(), engine::QuatFromEuler(Vec3(-90, 90, 0))))
        engine::log::Warning("munition " + self.Name() + ": no explosion effect \"" + explosion + "\"");
    // The object lasts until the end of the frame, so its shapes are switched off now to keep it
    // from touching or blocking anything in the meantime.
    for (engine::Shape* shape : self.GetAll<engine::Shape>())
        shape->SetEnabled(false);
    GetScene().Destroy(&self);
}

void Lancet::MissionCheck() {
    if (auto* mission = missionScript.Get()) mission->DroneExplosionCheck();
}

}  // namespace game
