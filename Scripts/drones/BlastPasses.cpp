/*
 * Finds the shapes around a blast centre and turns them into impulses and soldier reactions. The
 * infantry and debris passes are independent of each other, and both use BlastDirection for the
 * outward push. Soldiers are gathered first and react afterwards, while loose bodies are pushed
 * during the search itself.
 */
#include "Scripts/drones/BlastPasses.h"

#include <algorithm>
#include <vector>

#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/Soldier.h"
#include "Scripts/targets/StationarySoldier.h"
#include "Scripts/targets/VehiclePart.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::Vec3;

Vec3 BlastDirection(Vec3 from, Vec3 to) {
    Vec3 d = to - from;
    // Dividing by a length near zero would give huge or undefined components, so a body right at
    // the centre gets no directed push.
    float len = glm::length(d);
    return len < 0.00001f ? Vec3(0) : d / len;
}

Vec3 RandomSpinAxis() {
    auto& rng = engine::GlobalRandom();
    Vec3 u(rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f));
    float len = glm::length(u);
    return len < 0.00001f ? Vec3(0) : u / len;
}

void BlastInfantry(engine::PhysicsWorld& world, Vec3 centre, float explosionRadius, float explosionMagnitude,
                   float lethalRadius, float startleRadius) {
    // A soldier can own many shapes, so each one is listed once and reacts once. Reacting after
    // the loop also keeps isDead steady while the bones are being pushed.
    std::vector<Soldier*> walkers;
    std::vector<StationarySoldier*> standing;
    for (engine::Shape* shape : world.OverlapSphere(centre, explosionRadius)) {
        engine::SceneObject& o = shape->Object();
        Soldier* walker = o.FindInParents<Soldier>();
        StationarySoldier* stander = walker ? nullptr : o.FindInParents<StationarySoldier>();
        if (auto* body = o.Get<engine::RigidBody>()) {
            // A living soldier's bones are his own business until he dies.
            bool pushed = walker ? walker->isDead : (stander ? stander->isDead : true);
            if (pushed)
                body->AddForce(BlastDirection(centre, o.Position()) * explosionMagnitude,
                               engine::ForceMode::Impulse);
        }
        if (walker && std::find(walkers.begin(), walkers.end(), walker) == walkers.end())
            walkers.push_back(walker);
        // Looked up afresh because stander stays null whenever a walker was found.
        if (auto* s = o.FindInParents<StationarySoldier>();
            s && std::find(standing.begin(), standing.end(), s) == standing.end())
            standing.push_back(s);
    }
    // Distance is measured to the soldier's own object, not to the shape that was found. One who
    // is already dead bleeds instead of dying again.
    for (Soldier* s : walkers) {
        float d = glm::distance(centre, s->Object().Position());
        if (d <= lethalRadius) {
            if (s->isDead)
                s->DischargeBlood();
            else
                s->StartDeath();
        }
        if (d > lethalRadius && d < startleRadius && !s->isDead && !s->isHiding) s->GetStartled();
    }
    // Stationary soldiers go by the blast's own radius, not the warhead's.
    const float r = explosionRadius;
    // With r = 10, a soldier at 7 dies and one at 9 is startled; at 12 nothing happens, even
    // though one of his shapes reached into the sphere.
    for (StationarySoldier* s : standing) {
        float d = glm::distance(centre, s->Object().Position());
        if (d <= 0.8f * r) {
            if (s->isDead)
                s->DischargeBlood();
            else
                s->StartDeath();
        }
        if (d > 0.8f * r && d < r && !s->isHitchhiker && !s->isDead && !s->isHiding) s->GetStartled();
    }
}

bool PenetrationRayFindsAmmo(const engine::PhysicsWorld& world, Vec3 origin, Vec3 direction, float length) {
    auto hit = world.Raycast(origin, direction, length, LayerMask(layer::Vehicle));
    if (!hit || !hit->shape) return false;
    // The part is looked up on the hit object itself, not on its parents.
    auto* part = hit->shape->Object().Get<VehiclePart>();
    return part && part->part == "Ammo";
}

namespace {
void Throw(engine::RigidBody& body, Vec3 centre, Vec3 at, float yield, float force) {
    float d = glm::distance(centre, at);
    // With a yield of 10, a distance of 2.5 leaves 0.75 of the force. An object's position may lie
    // outside the sphere that its shape touches, so the clamp keeps the push from turning inward.
    // The spin below does not fall off.
    float falloff = yield > 0 ? engine::Clamp(1 - d / yield, 0.0f, 1.0f) : 0.0f;
    body.AddForce(BlastDirection(centre, at) * force * falloff, engine::ForceMode::Impulse);
    body.AddTorque(RandomSpinAxis() * force, engine::ForceMode::Impulse);
}
}  // namespace

void BlastDebris(engine::PhysicsWorld& world, Vec3 centre, float yield, float force) {
    for (engine::Shape* shape : world.OverlapSphere(centre, yield, LayerMask(layer::Bricks))) {
        engine::SceneObject& o = shape->Object();
        if (auto* body = o.Get<engine::RigidBody>()) {
            // A kinematic body ignores forces, so it has to be released before the throw.
            body->SetKinematic(false);
            Throw(*body, centre, o.Position(), yield, force);
        }
    }
    // Searches all layers, since armour is recognised by its tag.
    for (engine::Shape* shape : world.OverlapSphere(centre, yield)) {
        engine::SceneObject& o = shape->Object();
        if (o.Tag() != tag::Armor) continue;
        auto* body = o.Get<engine::RigidBody>();
        if (!body) body = o.Add<engine::RigidBody>();
        Throw(*body, centre, o.Position(), yield, force);
    }
}

}  // namespace game
