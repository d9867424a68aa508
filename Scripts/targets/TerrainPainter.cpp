/*
 * On the first frame, walks a grid over the box's X and Z extent, drops a ray at each jittered
 * point and spawns a randomly scaled and turned grass child where it hits.
 */
#include "Scripts/targets/TerrainPainter.h"

#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {
constexpr float kRayHeight = 10;
}

void TerrainPainter::OnFirstFrame() {
    engine::BoxShape* box = boxCollider.Get();
    if (grassTemplate.empty() || !box) return;
    // Negated so that NaN is rejected too; a step of zero would never advance the loops below.
    if (!(density > 0)) {
        engine::log::Warning("terrain painter \"" + Object().Name() + "\" needs a positive density");
        return;
    }
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world) return;
    engine::Random& r = engine::GlobalRandom();
    // Box values serve directly as world coordinates: centre 2 and size 6 give -1 to 5.
    float minX = box->center.x - box->size.x / 2, maxX = box->center.x + box->size.x / 2;
    float minZ = box->center.z - box->size.z / 2, maxZ = box->center.z + box->size.z / 2;
    uint32_t ground = LayerMask(layer::Ground);
    for (float x = minX; x < maxX; x += density)
        for (float z = minZ; z < maxZ; z += density) {
            float px = x + r.Range(-density / 2, density / 2);
            float pz = z + r.Range(-density / 2, density / 2);
            // Rays start at world height 10 and point down, so ground has to lie below that to be
            // hit from above.
            auto hit = world->Raycast({px, kRayHeight, pz}, {0, -1, 0}, 1e6f, ground);
            if (!hit) continue;
            engine::SceneObject* grass =
                GetScene().Spawn(grassTemplate, hit->point, engine::Identity(), &Object());
            if (!grass) return;  // a missing template is logged once, not once per point
            grass->SetLocalScale(engine::Vec3(r.Range(scaleRange.x, scaleRange.y)));
            grass->SetRotation(engine::QuatFromEuler({0, r.Range(0, 360), 0}));
        }
}

}  // namespace game
