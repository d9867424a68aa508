/*
 * Traces the straight path a munition covered in one step and returns the point of the first hit
 * it need not ignore, or nothing.
 */
#include "Scripts/multiplayer/SweptHit.h"

#include "Scripts/shared/Vocabulary.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

std::optional<engine::Vec3> SweptHit(engine::Runtime& runtime, const engine::SceneObject& munition,
                                     engine::Vec3 from, engine::Vec3 to) {
    auto* world = runtime.GetSystem<engine::PhysicsWorld>();
    const float length = glm::length(to - from);
    // Tested before the division below: a munition that moved less than 0.0001 has no usable
    // direction, so it reports no strike.
    if (!world || length < 1e-4f) return std::nullopt;
    for (const engine::RayHit& hit : world->RaycastAll(from, (to - from) / length, length)) {
        if (!hit.shape || hit.shape->Object().IsChildOf(&munition) ||
            hit.shape->Object().Tag() == tag::Grenade)
            continue;
        return hit.point;
    }
    return std::nullopt;
}

}  // namespace game
