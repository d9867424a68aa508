/*
 * Handles a hit on a tank's add-on armour in one call. It gathers the tagged plates within a
 * sphere around the hit one, frees their bodies, throws them outward with a random spin each, and
 * finally destroys the hit plate.
 */
#include "Scripts/targets/TankArmor.h"

#include <vector>

#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

void TankArmor::ArmorHit(engine::SceneObject* plate) {
    if (!plate) return;
    const engine::Vec3 platePosition = plate->Position();
    // Every plate flies the same way: away from the tank's centre through the plate that was hit.
    const engine::Vec3 away = engine::SafeNormalize(platePosition - Object().Position());
    if (auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>()) {
        // Bodies are collected and made non-kinematic first, because a kinematic body does not
        // respond to forces.
        std::vector<engine::RigidBody*> loose;
        for (engine::Shape* shape : world->OverlapSphere(platePosition, explosionScale)) {
            engine::SceneObject& target = shape->Object();
            if (!target.HasTag(tag::Armor)) continue;
            if (auto* body = target.Get<engine::RigidBody>()) {
                body->SetKinematic(false);
                loose.push_back(body);
            }
        }
        engine::Random& r = engine::GlobalRandom();
        for (engine::RigidBody* body : loose) {
            // With the default force of 10, a plate hit straight along the tank's +X side gives
            // every loose body an impulse of (10, 0, 0).
            body->AddForce(away * explosionForce, engine::ForceMode::Impulse);
            engine::Vec3 spin = engine::SafeNormalize({r.Range(-1, 1), r.Range(-1, 1), r.Range(-1, 1)});
            body->AddTorque(spin * explosionForce, engine::ForceMode::Impulse);
        }
    }
    // Destroyed last, since the hit plate may itself be among the loose bodies pushed above. It
    // goes even when there is no physics world.
    GetScene().Destroy(plate);
}

void TankArmor::Describe(engine::Describer<TankArmor>& d) {
    d.Field("explosionScale", &TankArmor::explosionScale).Field("explosionForce", &TankArmor::explosionForce);
    d.Method("ArmorHit", &TankArmor::ArmorHit);
}

}  // namespace game
