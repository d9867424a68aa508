#include "Scripts/drones/Jammer.h"

#include <algorithm>
#include <cstdint>

#include "Scripts/drones/DroneScript.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

void Jammer::OnFrame() {
    if (!isDead) Detection();
}

namespace {

void AddLayers(const engine::SceneObject& o, uint32_t& mask) {
    int l = o.Layer();
    if (l >= 0 && l < 32) mask |= 1u << l;
    for (auto& c : o.Children())
        AddLayers(*c, mask);
}

}  // namespace

uint32_t Jammer::DroneLayers() const {
    uint32_t mask = 0;
    for (DroneScript* drone : GetScene().ComponentsOfType<DroneScript>())
        if (!drone->Object().Parent()) AddLayers(drone->Object(), mask);
    return mask;
}

void Jammer::Detection() {
    // A zero or negative radius jams nothing (and would otherwise divide by zero).
    if (!(jammingDistance > 0)) return;
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world) return;
    // Only the shapes of a drone (an object whose root carries the drone's script) take part, so the
    // query looks only on the layers the drones' objects use: the ground and the scenery round the
    // station, tested against the sphere every frame, never mattered. With no drone about there is
    // nothing to look for.
    uint32_t layers = DroneLayers();
    if (!layers) return;
    const engine::Vec3 centre = Object().Position();
    for (engine::Shape* shape : world->OverlapSphere(centre, jammingDistance, layers)) {
        engine::SceneObject& part = shape->Object();
        auto* drone = part.Root()->Get<DroneScript>();
        if (!drone) continue;
        // Each shape of a drone writes its own value; the last one processed is the one shown.
        float d = glm::distance(centre, part.Position()) / jammingDistance;
        float intensity = 1.0f - std::min(d, 1.0f);
        drone->distorsionEffect = intensity;
        drone->Distorsion(intensity);
    }
}

void Jammer::Die() {
    if (fire) fire->SetActive(true);
    isDead = true;
}

void Jammer::Describe(engine::Describer<Jammer>& d) {
    d.Field("jammingDistance", &Jammer::jammingDistance)
        .Field("fire", &Jammer::fire)
        .Field("isDead", &Jammer::isDead);
    d.Method("Detection", &Jammer::Detection).Method("Die", &Jammer::Die);
}

}  // namespace game
