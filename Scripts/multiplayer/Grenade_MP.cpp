/*
 * Takes a carried munition from release to blast. DropGrenade detaches it and makes its body
 * dynamic; from then on OnPhysicsStep sweeps the path and turns the nose for every kind but the
 * RGD-5, which runs the Fuse routine instead. Sweep, contact and fuse all end in Explode, where
 * isExploded lets only the first of them through. Unless droneMP is set by then, the object goes
 * without its blast being reported.
 */
#include "Scripts/multiplayer/Grenade_MP.h"

#include <algorithm>
#include <cmath>

#include "Scripts/multiplayer/Drone_MP.h"
#include "Scripts/multiplayer/SweptHit.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::Vec3;

void Grenade_MP::Describe(engine::Describer<Grenade_MP>& d) {
    d.Field("torqueStrength", &Grenade_MP::torqueStrength)
        .Field("targetDirection", &Grenade_MP::targetDirection)
        .Field("rb", &Grenade_MP::rb)
        .Field("torqueAmount", &Grenade_MP::torqueAmount)
        .Field("isVog25", &Grenade_MP::isVog25)
        .Field("isRKG3", &Grenade_MP::isRKG3)
        .Field("isRGD5", &Grenade_MP::isRGD5)
        .Field("is60mm", &Grenade_MP::is60mm)
        .Field("rgd5_pins", &Grenade_MP::rgd5_pins)
        .Field("isExploded", &Grenade_MP::isExploded)
        .Field("currentTime", &Grenade_MP::currentTime)
        .Field("droneMP", &Grenade_MP::droneMP)
        .Field("index", &Grenade_MP::index);
    d.Method("Explode", &Grenade_MP::Explode);
}

void Grenade_MP::ReleasedBy(NetworkedDrone& drone) {
    // Any other kind of networked drone leaves droneMP as it was.
    if (auto* handler = dynamic_cast<Drone_MP*>(&drone)) droneMP = engine::HandleTo(handler);
}

void Grenade_MP::OnFirstFrame() {
    if (!rb) rb = engine::HandleTo(Get<engine::RigidBody>());
}

void Grenade_MP::DropGrenade(Vec3 velocity) {
    // Looked up again because a drop may come before OnFirstFrame has run.
    if (!rb) rb = engine::HandleTo(Get<engine::RigidBody>());
    Object().SetParent(nullptr, true);
    engine::RigidBody* body = rb.Get();
    if (body) {
        body->SetKinematic(false);
        auto& random = engine::GlobalRandom();
        // Each axis gets its own random share: with torqueAmount 10, anything from -10 to 10.
        body->AddTorque(
            Vec3(random.Range(-torqueAmount, torqueAmount), random.Range(-torqueAmount, torqueAmount),
                 random.Range(-torqueAmount, torqueAmount)),
            engine::ForceMode::Impulse);
    }
    if (isRGD5) {
        for (const auto& pin : rgd5_pins)
            if (engine::SceneObject* p = pin.Get()) {
                p->SetParent(nullptr, true);
                if (auto* pinBody = p->Get<engine::RigidBody>()) pinBody->SetKinematic(false);
            }
        // The fuse runs from release, even when no body was found.
        StartRoutine(Fuse());
    }
    if (body) body->SetVelocity(velocity);
}

bool Grenade_MP::StruckOnTheWay() {
    const Vec3 from = lastPosition_;
    const bool tracked = tracking_;
    tracking_ = true;
    lastPosition_ = Object().Position();
    // The first call only records the position: lastPosition_ still holds the origin, and a sweep
    // from there would cross half the scene.
    if (!tracked) return false;
    auto hit = SweptHit(GetRuntime(), Object(), from, lastPosition_);
    // Explode reports the object's position, so it is moved back to the point of impact first.
    if (hit) Object().SetPosition(*hit);
    return hit.has_value();
}

void Grenade_MP::OnPhysicsStep() {
    engine::RigidBody* body = rb.Get();
    // A kinematic body is still being carried. Returning here also keeps the carried flight out of
    // the sweep, as tracking begins with the first step after release.
    if (!body || isRGD5 || body->isKinematic) return;
    if (!isExploded && (isRKG3 || isVog25 || is60mm) && StruckOnTheWay()) {
        Explode();
        return;
    }
    const Vec3 forward = Object().Forward();
    // Angle in degrees between nose and target. A level nose (1, 0, 0) against (0, -1, 0) gives 90
    // about the axis (0, 0, -1), so strength 10 yields 900 times the step length. The clamp keeps
    // rounding from pushing acos out of its domain.
    float angle = 0;
    if (glm::length(forward) * glm::length(targetDirection) > 1e-15f)
        angle = glm::degrees(std::acos(std::clamp(
            glm::dot(forward, targetDirection) / (glm::length(forward) * glm::length(targetDirection)), -1.0f,
            1.0f)));
    Vec3 axis = glm::cross(forward, targetDirection);
    // Parallel or exactly opposite directions have no usable axis, so no torque is applied.
    axis = glm::length(axis) > 0.00001f ? axis / glm::length(axis) : Vec3(0);
    body->AddTorque(axis * angle * torqueStrength * Time().fixedDeltaTime);
}

void Grenade_MP::OnContactBegin(const engine::Contact& contact) {
    if (!rb || isExploded) return;
    // Munitions touching each other do not set each other off.
    if (contact.otherShape && contact.otherShape->Object().Tag() == tag::Grenade) return;
    if (isRKG3 || isVog25 || is60mm) Explode();
}

engine::Routine Grenade_MP::Fuse() {
    float t = 4.2f;
    // 4.2 s in steps of 0.2 s makes 21 waits; the small threshold stops a rounding remainder from
    // adding another.
    while (t > 0.0001f) {
        co_await engine::Seconds(0.2);
        t -= 0.2f;
        currentTime = t;
        engine::log::Info("Time remaining: " + std::to_string(t));
    }
    Explode();
}

void Grenade_MP::Explode() {
    if (isExploded) return;
    isExploded = true;
    Drone_MP* drone = droneMP.Get();
    if (drone && drone->IsMine()) drone->ExplodeOnPosition(Object().Position(), index);
    GetScene().Destroy(&Object());
}

}  // namespace game
