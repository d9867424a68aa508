/*
 * Casts one ray forward from the effect on its first frame and logs a line when the shape it hits
 * is tagged as ammunition, changing no game state.
 */
#include "Scripts/drones/DroneExplosion.h"

#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

// The mask is held as a signed int and cast back to unsigned bits for the ray query.
DroneExplosion::DroneExplosion() : vehicleLayerMask(static_cast<int>(LayerMask(layer::Vehicle))) {}

void DroneExplosion::OnFirstFrame() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world) return;
    auto hit = world->Raycast(Object().Position(), Object().Forward(), maxRaycastDistance,
                              static_cast<uint32_t>(vehicleLayerMask));
    if (hit && hit->shape && hit->shape->Object().Tag() == tag::Ammo)
        engine::log::Info("Hit an Ammo object!");
}

void DroneExplosion::Describe(engine::Describer<DroneExplosion>& d) {
    d.Field("vehicleLayerMask", &DroneExplosion::vehicleLayerMask)
        .Field("maxRaycastDistance", &DroneExplosion::maxRaycastDistance);
}

}  // namespace game
