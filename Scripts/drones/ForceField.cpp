/*
 * Runs once, when the component is created: it gathers the shapes overlapping a sphere around its
 * object and gives the rigid bodies found there an outward and a spinning impulse. Nothing is kept
 * between calls, and strength does not fall off with distance.
 */
#include "Scripts/drones/ForceField.h"

#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehiclePart.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {

constexpr float kShortest = 0.00001f;

// A vector of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A body exactly at the centre has
// no direction, so it gets zero instead of a division by zero.
engine::Vec3 UnitOrZero(engine::Vec3 v) {
    float length = glm::length(v);
    return length < kShortest ? engine::Vec3(0) : v / length;
}

}  // namespace

void ForceField::OnCreated() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world) return;
    const engine::Vec3 centre = Object().Position();
    engine::Random& random = engine::GlobalRandom();
    for (engine::Shape* shape : world->OverlapSphere(centre, radius)) {
        engine::SceneObject& target = shape->Object();
        auto* body = target.Get<engine::RigidBody>();
        // Only a body on the shape's own object counts; a child shape is skipped even if its
        // parent has one.
        if (!body) continue;
        if (target.Get<VehiclePart>() || target.Get<Vehicle>()) continue;
        // Kinematic bodies ignore impulses, so this must come first.
        if (body->isKinematic) body->SetKinematic(false);
        // Intended: one draw serves both the push and the spin.
        float f = random.Range(minForce, maxForce);
        body->AddForce(UnitOrZero(target.Position() - centre) * f, engine::ForceMode::Impulse);
        float x = random.Range(-1, 1), y = random.Range(-1, 1), z = random.Range(-1, 1);
        body->AddTorque(UnitOrZero({x, y, z}) * f, engine::ForceMode::Impulse);
    }
}

void ForceField::Describe(engine::Describer<ForceField>& d) {
    d.Field("radius", &ForceField::radius)
        .Field("minForce", &ForceField::minForce)
        .Field("maxForce", &ForceField::maxForce);
}

}  // namespace game
