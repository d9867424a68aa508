// Where a fast munition struck between two physics steps: the first shape on the straight path from
// `from` to `to` that is neither the munition itself nor another munition ("Grenade" tag).
#pragma once

#include <optional>

#include "engine/core/Math.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace game {

std::optional<engine::Vec3> SweptHit(engine::Runtime& runtime, const engine::SceneObject& munition,
                                     engine::Vec3 from, engine::Vec3 to);

}  // namespace game
