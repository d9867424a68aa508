/*
 * Drops a ray from the object at scene start and spawns the dust where it lands.
 */
#include "Scripts/targets/GroundDust.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

void GroundDust::OnFirstFrame() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world || dustTemplate.empty()) return;
    // The mask is inverted, so a groundLayer of 0 lets the ray hit every layer.
    auto hit = world->Raycast(Object().Position(), {0, -1, 0}, 1e6f, ~groundLayer);
    if (!hit) return;
    GetScene().Spawn(dustTemplate, hit->point, engine::QuatFromEuler({-90, 0, 90}));
}

}  // namespace game
