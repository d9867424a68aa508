/*
 * Casts a set number of random rays once and spawns a short-lived dust object at each hit; a ray
 * that meets nothing within range leaves no trace.
 */
#include "Scripts/drones/ShrapnelFXScript.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {
constexpr double kDustSeconds = 5;

// A direction drawn uniformly from the unit ball (by rejection), never the zero vector.
engine::Vec3 RandomInBall(engine::Random& random) {
    while (true) {
        const engine::Vec3 v(random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1));
        const float l2 = glm::dot(v, v);
        // A point such as (0.9, 0.9, 0) has squared length 1.62 and is drawn again, which cuts off
        // the cube's corners and their bias towards the diagonals. The lower bound rejects points
        // within 0.001 of the centre, which give no usable direction.
        if (l2 <= 1 && l2 > 1e-6f) return v;
    }
}
}  // namespace

void ShrapnelFXScript::Describe(engine::Describer<ShrapnelFXScript>& d) {
    d.Field("dustEffect", &ShrapnelFXScript::dustEffect)
        .Field("numberOfRaycasts", &ShrapnelFXScript::numberOfRaycasts)
        .Field("raycastDistance", &ShrapnelFXScript::raycastDistance)
        .Field("layerMask", &ShrapnelFXScript::layerMask);
}

void ShrapnelFXScript::OnFirstFrame() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world || dustEffect.empty()) return;
    engine::Random& random = engine::GlobalRandom();
    const engine::Vec3 from = Object().Position();
    for (int i = 0; i < numberOfRaycasts; ++i) {
        const engine::Vec3 direction = RandomInBall(random);
        // Converting a mask of -1 to unsigned sets all 32 bits, which selects every layer.
        auto hit = world->Raycast(from, direction, raycastDistance, static_cast<uint32_t>(layerMask));
        if (!hit) continue;
        if (engine::SceneObject* dust = GetScene().Spawn(dustEffect, hit->point, engine::Quat(1, 0, 0, 0)))
            GetScene().Destroy(dust, kDustSeconds);
        else
            engine::log::Warning("ShrapnelFXScript: no dust effect \"" + dustEffect + "\"");
    }
}

}  // namespace game
