/*
 * Carries a dropped munition from release to its end. DropGrenade detaches it and makes it
 * physical; after that, contacts and triggers both lead to Touch, which chooses between a bounce,
 * a kill inside an open compartment and Explode. The RGD-5 instead runs a fuse from the moment of
 * release, and that fuse can also reach Explode. The flags released_ and isExploded keep these
 * paths from acting too early or twice, while the mission's grenade count and kill feed are
 * updated along the way.
 */
#include "Scripts/drones/GrenadeScript.h"

#include <cmath>

#include "Scripts/drones/BlastPasses.h"
#include "Scripts/modes/DropperMissionScript.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/BombedVehicle.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;

namespace {

// The fuse is counted down in steps, about 21 waits of 0.2 s, and currentTime is only as fine as
// one step.
constexpr float kFuseSeconds = 4.2f;
constexpr float kFuseStep = 0.2f;

KillFeed* FeedOf(DropperMissionScript* mission) {
    return mission ? mission->killfeed.Get() : nullptr;
}

}  // namespace

void GrenadeScript::Describe(engine::Describer<GrenadeScript>& d) {
    d.Field("torqueStrength", &GrenadeScript::torqueStrength)
        .Field("targetDirection", &GrenadeScript::targetDirection)
        .Field("rb", &GrenadeScript::rb)
        .Field("explosion", &GrenadeScript::explosion)
        .Field("torqueAmount", &GrenadeScript::torqueAmount)
        .Field("isVog25", &GrenadeScript::isVog25)
        .Field("isRKG3", &GrenadeScript::isRKG3)
        .Field("isRGD5", &GrenadeScript::isRGD5)
        .Field("is60mm", &GrenadeScript::is60mm)
        .Field("rgd5_pins", &GrenadeScript::rgd5_pins)
        .Field("explosionRadius", &GrenadeScript::explosionRadius)
        .Field("explosionMagnitude", &GrenadeScript::explosionMagnitude)
        .Field("isExploded", &GrenadeScript::isExploded)
        .Field("dropperMission", &GrenadeScript::dropperMission)
        .Field("vehicleDamage", &GrenadeScript::vehicleDamage)
        .Field("currentTime", &GrenadeScript::currentTime);
    d.Method("Explode", &GrenadeScript::Explode)
        .Method("ExplodeVisualOnly", &GrenadeScript::ExplodeVisualOnly);
}

void GrenadeScript::OnFirstFrame() {
    if (!rb) rb = engine::HandleTo(Get<engine::RigidBody>());
    if (!dropperMission) dropperMission = engine::HandleTo(GetScene().FindComponent<DropperMissionScript>());
}

// Steers the nose towards targetDirection with a torque that grows with the angle between them: at
// 90 degrees and a step of 0.02 s it is 1.8 times torqueStrength.
void GrenadeScript::OnPhysicsStep() {
    // The RGD-5 has no fins: it tumbles.
    if (isRGD5 || !released_) return;
    engine::RigidBody* body = rb.Get();
    if (!body) return;
    const Vec3 forward = Object().Forward();
    const float lengths = glm::length(forward) * glm::length(targetDirection);
    float angle = 0;
    if (lengths >= 1e-15f)
        angle =
            glm::degrees(std::acos(std::clamp(glm::dot(forward, targetDirection) / lengths, -1.0f, 1.0f)));
    Vec3 axis = glm::cross(forward, targetDirection);
    const float axisLength = glm::length(axis);
    // Parallel and exactly opposite directions have no cross product, so no torque is applied
    // then.
    axis = axisLength < 0.00001f ? Vec3(0) : axis / axisLength;
    body->AddTorque(axis * angle * torqueStrength * Time().deltaTime);
}

void GrenadeScript::DropGrenade(Vec3 velocity) {
    if (released_) return;
    released_ = true;
    SceneObject& self = Object();
    // Leaves the drone's hierarchy before physics takes over, so the munition no longer follows
    // the drone's movement.
    self.SetParent(nullptr, true);
    if (!rb) rb = engine::HandleTo(Get<engine::RigidBody>());
    engine::Random& random = engine::GlobalRandom();
    if (engine::RigidBody* body = rb.Get()) {
        // Has to precede the random tumble and the velocity set at the end, neither of which would
        // move a kinematic body.
        body->SetKinematic(false);
        body->AddTorque(
            Vec3(random.Range(-torqueAmount, torqueAmount), random.Range(-torqueAmount, torqueAmount),
                 random.Range(-torqueAmount, torqueAmount)),
            engine::ForceMode::Impulse);
    }
    if (isRGD5) {
        for (const auto& handle : rgd5_pins)
            if (SceneObject* pin = handle.Get()) {
                pin->SetParent(nullptr, true);
                if (auto* pinBody = pin->Get<engine::RigidBody>()) pinBody->SetKinematic(false);
            }
        // The fuse starts at release, not at impact, so a long fall uses up part of it.
        StartRoutine(Countdown());
    }
    if (engine::RigidBody* body = rb.Get()) body->SetVelocity(velocity);
}

void GrenadeScript::OnContactBegin(const engine::Contact& contact) {
    if (!contact.otherShape) return;
    SceneObject& touched = contact.otherShape->Object();
    // The touched shape and the body that owns it can be different objects, for example a hull
    // part and its vehicle. Touch needs both, because either may carry the tag.
    SceneObject& hit = contact.otherBody ? contact.otherBody->Object() : touched;
    const Vec3 at = contact.points.empty() ? Object().Position() : contact.points.front().point;
    // Without contact points, the munition's own position and a normal pointing up stand in.
    const Vec3 normal = contact.points.empty() ? Vec3(0, 1, 0) : contact.points.front().normal;
    Touch(touched, hit, at, normal);
}

void GrenadeScript::OnEnterTrigger(engine::Shape& other) {
    // The shipped vehicles' open compartments are triggers; nothing else a trigger holds matters here.
    if (other.Object().Tag() != tag::GrenadeCollector) return;
    SceneObject& hit = other.Body() ? other.Body()->Object() : other.Object();
    Touch(other.Object(), hit, Object().Position(), Vec3(0, 1, 0));
}

// Ignores contacts while still on the hook, after the end, and with other grenades, so munitions
// falling together do not set each other off.
void GrenadeScript::Touch(SceneObject& touched, SceneObject& hit, Vec3 at, Vec3 normal) {
    if (!rb || !released_ || isExploded) return;
    if (hit.Tag() == tag::Grenade || touched.Tag() == tag::Grenade) return;

    DropperMissionScript* mission = dropperMission.Get();
    // With no mission in the scene, only the effect is spawned: no damage, no blast and no count.
    if (!mission) {
        isExploded = true;
        if (!explosion.empty())
            GetScene().Spawn(
                explosion, at,
                engine::LookRotation(normal, std::abs(normal.y) > 0.99f ? Vec3(0, 0, 1) : engine::Up()));
        Remove();
        return;
    }
    KillFeed* feed = FeedOf(mission);
    // Cleared before any hit is dealt, so lines posted by that hit survive. The flag tells Explode
    // not to clear again.
    if (feed) feed->ClearLines();
    feedCleared_ = true;

    // The compartment and hull shapes are the vehicle's own children, so the touched shape's tag counts.
    const bool collector = touched.Tag() == tag::GrenadeCollector || hit.Tag() == tag::GrenadeCollector;
    const bool vehicle = touched.Tag() == tag::Vehicle || hit.Tag() == tag::Vehicle;
    BombedVehicle* target = touched.FindInParents<BombedVehicle>();
    if (!target) target = hit.FindInParents<BombedVehicle>();

    if (isRGD5) {
        if (!collector) return;  // it bounces and the fuse runs on
        isExploded = true;
        // The vehicle takes over the time left: an RGD-5 caught 3 s after release passes on about
        // 1.2 s. As isExploded is already set, the grenade's own countdown could no longer
        // detonate it.
        if (target) target->StartCountdown(currentTime);
        if (feed) feed->StartShowing();
        Remove();
        return;
    }
    if (!isRKG3 && !isVog25 && !is60mm) return;
    if (collector) {
        isExploded = true;
        // The vehicle dies at once without a blast, and nadesLeft is not lowered on this path.
        if (target) target->Die();
        if (feed) feed->StartShowing();
        mission->CheckIfNoMore();
        Remove();
        return;
    }
    // Damage comes before Explode, which removes the munition. A tagged object without a
    // BombedVehicle above it takes no hit, but the munition still goes off.
    if (vehicle && target) target->GetHit(vehicleDamage);
    Explode();
}

// Reached from a contact, from the fuse or by name, so the first caller wins and later ones
// return. The count drops before CheckIfNoMore runs, so that check sees this grenade as spent.
void GrenadeScript::Explode() {
    if (isExploded) return;
    isExploded = true;
    DropperMissionScript* mission = dropperMission.Get();
    if (mission) mission->nadesLeft -= 1;
    SceneObject& self = Object();
    // A missing effect is only logged; the blast and the mission count go ahead.
    if (!explosion.empty() &&
        !GetScene().Spawn(explosion, self.Position(), engine::QuatFromEuler(Vec3(-90, 90, 0))))
        engine::log::Warning("grenade " + self.Name() + ": no explosion effect \"" + explosion + "\"");
    KillFeed* feed = FeedOf(mission);
    // A contact has cleared the feed already, and a vehicle hit may have posted to it since: clearing
    // again would hide that line. Only the fuse running out clears it here.
    if (feed && !feedCleared_) feed->ClearLines();
    // Every soldier, moving or dug in, dies inside 0.8 of the radius and is startled out to the radius.
    if (auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>())
        BlastInfantry(*world, self.Position(), explosionRadius, explosionMagnitude, 0.8f * explosionRadius,
                      explosionRadius);
    if (feed) feed->StartShowing();
    if (mission) mission->CheckIfNoMore();
    Remove();
}

// Shows the effect and removes the object, leaving soldiers, kill feed and grenade count
// untouched.
void GrenadeScript::ExplodeVisualOnly() {
    if (!explosion.empty()) GetScene().Spawn(explosion, Object().Position(), engine::Quat(1, 0, 0, 0));
    Remove();
}

// Shapes are switched off before the object is destroyed, so it cannot cause another contact in
// between.
void GrenadeScript::Remove() {
    SceneObject& self = Object();
    for (engine::Shape* shape : self.GetAll<engine::Shape>())
        shape->SetEnabled(false);
    GetScene().Destroy(&self);
}

engine::Routine GrenadeScript::Countdown() {
    float time = kFuseSeconds;
    currentTime = time;
    while (true) {
        engine::log::Info("Time remaining: " + engine::FormatFloat(time));
        co_await engine::Seconds(kFuseStep);
        time -= kFuseStep;
        // Published after every wait because Touch reads it when a compartment catches the
        // grenade.
        currentTime = time;
        if (!(time > 0)) break;
    }
    Explode();
}

}  // namespace game
