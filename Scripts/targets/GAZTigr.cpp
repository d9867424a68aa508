/*
 * Switches a car between its whole and wrecked looks and throws loose parts about. Each of the
 * destruction methods follows the same path: show fires, give the affected parts rigid bodies,
 * swap intact pieces for broken ones, stop the car, and finish with a blast. None of them touches
 * the vehicle's Health; SetVehicleStatus separately derives the damaged and dead flags from it.
 * Empty handles are skipped throughout, so a scene may wire only some of the parts.
 */
#include "Scripts/targets/GAZTigr.h"

#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {

constexpr float kStoppedBrake = 50;

void Show(const GAZTigr::ObjectList& list, bool show) {
    for (const auto& h : list)
        if (engine::SceneObject* o = h.Get()) o->SetActive(show);
}

// Adding a body hands the part over to physics. A part that already has one is left alone, so
// destroying the crew section first and the whole vehicle later does not add a second.
void Loosen(engine::SceneObject* o) {
    if (o && !o->Get<engine::RigidBody>()) o->Add<engine::RigidBody>();
}

void Loosen(const GAZTigr::ObjectList& list) {
    for (const auto& h : list)
        Loosen(h.Get());
}

}  // namespace

void GAZTigr::Describe(engine::Describer<GAZTigr>& d) {
    d.Field("hood", &GAZTigr::hood)
        .Field("engineFires", &GAZTigr::engineFires)
        .Field("crew1Fires", &GAZTigr::crew1Fires)
        .Field("crew2Fires", &GAZTigr::crew2Fires)
        .Field("vehicleFires", &GAZTigr::vehicleFires)
        .Field("frontDoors", &GAZTigr::frontDoors)
        .Field("rearDoors", &GAZTigr::rearDoors)
        .Field("topHatches", &GAZTigr::topHatches)
        .Field("frontWheels", &GAZTigr::frontWheels)
        .Field("rearWheels", &GAZTigr::rearWheels)
        .Field("frontWheelsBroken", &GAZTigr::frontWheelsBroken)
        .Field("rearWheelsBroken", &GAZTigr::rearWheelsBroken)
        .Field("windows", &GAZTigr::windows)
        .Field("windowsBroken", &GAZTigr::windowsBroken)
        .Field("engineExplosionRadius", &GAZTigr::engineExplosionRadius)
        .Field("crew1ExplosionRadius", &GAZTigr::crew1ExplosionRadius)
        .Field("crew2ExplosionRadius", &GAZTigr::crew2ExplosionRadius)
        .Field("hatchExplosionRadius", &GAZTigr::hatchExplosionRadius)
        .Field("engineExplosionForce", &GAZTigr::engineExplosionForce)
        .Field("crew1ExplosionForce", &GAZTigr::crew1ExplosionForce)
        .Field("crew2ExplosionForce", &GAZTigr::crew2ExplosionForce)
        .Field("hatchExplosionForce", &GAZTigr::hatchExplosionForce)
        .Field("engineExplosionTransform", &GAZTigr::engineExplosionTransform)
        .Field("crew1ExplosionTransform", &GAZTigr::crew1ExplosionTransform)
        .Field("crew2ExplosionTransform", &GAZTigr::crew2ExplosionTransform)
        .Field("hatchExplosionTransform", &GAZTigr::hatchExplosionTransform)
        .Field("vehicle", &GAZTigr::vehicle)
        .Field("startHealth", &GAZTigr::startHealth)
        .Field("passenger", &GAZTigr::passenger)
        .Field("vehicleAI", &GAZTigr::vehicleAI)
        .Field("wheeledVehicle", &GAZTigr::wheeledVehicle);
    d.Method("SetVehicleStatus", &GAZTigr::SetVehicleStatus)
        .Method("EngineDestroyed", &GAZTigr::EngineDestroyed)
        .Method("Crew1Destroyed", &GAZTigr::Crew1Destroyed)
        .Method("Crew2Destroyed", &GAZTigr::Crew2Destroyed)
        .Method("VehicleDestroyed", &GAZTigr::VehicleDestroyed);
}

// Keeps isDamaged and isDead from both being set. With startHealth 100, a Health of 60 means
// damaged, 0 means dead, and 100 means neither. It must run after Health changes, since the flags
// are not updated by the change itself.
void GAZTigr::SetVehicleStatus() {
    Vehicle* v = vehicle.Get();
    if (!v) return;
    if (v->Health > 0 && v->Health < startHealth) {
        v->isDamaged = true;
        v->isDead = false;
    } else if (v->Health <= 0) {
        v->isDamaged = false;
        v->isDead = true;
        // The marker is only switched off here; a later return to positive Health does not show it
        // again.
        if (engine::SceneObject* a = v->arrow.Get()) a->SetActive(false);
    } else {
        v->isDamaged = false;
        v->isDead = false;
    }
}

// Cuts the drive, sets the brake and disables the AI; each half works even if the other component
// is missing.
void GAZTigr::StopCar() {
    if (WheeledVehicle* w = wheeledVehicle.Get()) {
        w->motorForce = 0;
        w->brakeForce = kStoppedBrake;
    }
    if (VehicleAI* ai = vehicleAI.Get()) ai->SetEnabled(false);
}

void GAZTigr::HitPassengers() {
    for (const auto& h : passenger)
        if (engine::render::AnimationState* a = h.Get()) a->SetBool("VehicleHit", true);
}

// Gives every dynamic body near the car the same push, without falloff over distance. The search
// sphere is centred on this component's object, while `origin` only sets the direction the push
// comes from; an empty `origin` falls back to the object's own position.
void GAZTigr::Blast(const engine::Handle<engine::SceneObject>& origin, float radius, float force) {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world) return;
    engine::SceneObject* from = origin.Get();
    engine::Vec3 centre = from ? from->Position() : Object().Position();
    engine::Random& r = engine::GlobalRandom();
    for (engine::Shape* shape : world->OverlapSphere(Object().Position(), radius)) {
        // A shape may belong to a child of the object that carries the body, so the body is looked
        // up through the parents.
        auto* body = shape->Object().FindInParents<engine::RigidBody>();
        // Kinematic bodies do not respond to impulses.
        if (!body || body->isKinematic) continue;
        body->AddForce(engine::SafeNormalize(body->Object().Position() - centre) * force,
                       engine::ForceMode::Impulse);
        // Each axis gets its own random spin; with a force of 10 every component lies between -10
        // and 10.
        body->AddTorque({r.Range(-force, force), r.Range(-force, force), r.Range(-force, force)},
                        engine::ForceMode::Impulse);
    }
}

void GAZTigr::EngineDestroyed() {
    Show(engineFires, true);
    // Loosening has to come before the blast, which moves only shapes that have a body; a hood
    // loosened afterwards would miss the impulse.
    Loosen(hood.Get());
    Show(frontWheels, false);
    Show(frontWheelsBroken, true);
    StopCar();
    Blast(engineExplosionTransform, engineExplosionRadius, engineExplosionForce);
}

void GAZTigr::Crew1Destroyed() {
    Show(crew1Fires, true);
    Loosen(frontDoors);
    Show(windows, false);
    Show(windowsBroken, true);
    // Both crew sections alert the whole passenger list, not just the passengers seated in that
    // section.
    HitPassengers();
    StopCar();
    Blast(crew1ExplosionTransform, crew1ExplosionRadius, crew1ExplosionForce);
}

void GAZTigr::Crew2Destroyed() {
    Show(crew2Fires, true);
    Loosen(rearDoors);
    Show(rearWheels, false);
    Show(rearWheelsBroken, true);
    HitPassengers();
    StopCar();
    Blast(crew2ExplosionTransform, crew2ExplosionRadius, crew2ExplosionForce);
}

// Covers the front, rear and top sections in one call, but leaves the engine fires and the wheel
// models as they are.
void GAZTigr::VehicleDestroyed() {
    Show(vehicleFires, true);
    Loosen(frontDoors);
    Loosen(rearDoors);
    Loosen(topHatches);
    Loosen(hood.Get());
    Show(windows, false);
    Show(windowsBroken, true);
    HitPassengers();
    StopCar();
    // The three blasts add up: a loose body within reach of all of them gets three impulses, each
    // from its own origin.
    Blast(crew1ExplosionTransform, crew1ExplosionRadius, crew1ExplosionForce);
    Blast(crew2ExplosionTransform, crew2ExplosionRadius, crew2ExplosionForce);
    Blast(hatchExplosionTransform, hatchExplosionRadius, hatchExplosionForce);
}

}  // namespace game
