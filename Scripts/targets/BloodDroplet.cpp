/*
 * Turns the first usable ground contact of a droplet into a randomly sized decal lying on the
 * surface, then destroys the droplet.
 */
#include "Scripts/targets/BloodDroplet.h"

#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Random.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Scene.h"

namespace game {

void BloodDroplet::OnContactBegin(const engine::Contact& contact) {
    // Further contacts may be reported while destruction is pending; without this check one
    // droplet could leave several stains.
    if (IsDestroying() || !contact.otherShape || contact.points.empty()) return;
    if (!contact.otherShape->Object().HasTag(tag::Ground)) return;
    const engine::ContactPoint& first = contact.points.front();
    engine::Vec3 normal = first.normal;
    // The reported normal points from the ground towards the droplet; a degenerate one means straight up.
    if (glm::dot(normal, normal) < 1e-10f) normal = engine::Up();
    normal = glm::normalize(normal);
    // LookRotation needs an up vector that is not parallel to the view direction. On flat ground
    // the normal is (0, 1, 0), so world forward stands in for up.
    engine::Vec3 up = std::abs(normal.y) > 0.99f ? engine::Forward() : engine::Up();
    // The half turn about x points the decal's +z into the surface instead of away from it.
    engine::Quat rotation = engine::LookRotation(normal, up) * engine::AngleAxis(180, engine::Right());
    if (!decalTemplate.empty()) {
        engine::SceneObject* stain =
            GetScene().Spawn(decalTemplate, first.point + normal * decalOffset, rotation);
        if (stain) {
            float size = engine::GlobalRandom().Range(minDecalSize, maxDecalSize);
            stain->SetLocalScale(engine::Vec3(size));
        }
    }
    GetScene().Destroy(&Object());
}

void BloodDroplet::Describe(engine::Describer<BloodDroplet>& d) {
    d.Field("decalTemplate", &BloodDroplet::decalTemplate)
        .Field("decalOffset", &BloodDroplet::decalOffset)
        .Field("minDecalSize", &BloodDroplet::minDecalSize)
        .Field("maxDecalSize", &BloodDroplet::maxDecalSize);
}

}  // namespace game
