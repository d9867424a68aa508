/*
 * Launches droplets from the object's position at a fixed speed in random directions, spaced out
 * over time by a routine. SpawnObjects only starts SpawnRoutine and returns at once.
 */
#include "Scripts/targets/BloodSplatter.h"

#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"

namespace game {

void BloodSplatter::SpawnObjects(float interval) {
    StartRoutine(SpawnRoutine(interval));
}

engine::Routine BloodSplatter::SpawnRoutine(float interval) {
    for (int i = 0; i < numberOfObjects; ++i) {
        // Scenes are asked for a template per droplet; a short list throws what it has instead of failing.
        if (i < static_cast<int>(objectTemplates.size())) {
            // The position is read anew for each droplet, so the source moves along with its
            // object.
            engine::SceneObject* drop =
                GetScene().Spawn(objectTemplates[i], Object().Position(), engine::Identity());
            if (drop) {
                if (auto* body = drop->Get<engine::RigidBody>()) {
                    engine::Random& rng = engine::GlobalRandom();
                    engine::Vec3 dir{0};
                    // A random point inside the unit sphere, by rejection; the centre itself is thrown up.
                    for (int tries = 0; tries < 32; ++tries) {
                        engine::Vec3 p{rng.Range(-1, 1), rng.Range(-1, 1), rng.Range(-1, 1)};
                        float len2 = glm::dot(p, p);
                        // The lower bound keeps the division below away from a zero length.
                        if (len2 <= 1 && len2 > 1e-10f) {
                            // Scaling to unit length makes the speed independent of the point
                            // picked: (0.6, 0, 0) becomes (1, 0, 0).
                            dir = p / std::sqrt(len2);
                            break;
                        }
                    }
                    // Still zero only if all 32 tries were rejected.
                    if (dir == engine::Vec3(0)) dir = engine::Up();
                    body->SetVelocity(dir * initialVelocity);
                }
            }
        }
        // Indices without a template wait too, so one template with numberOfObjects 3 still takes
        // three intervals to finish.
        co_await engine::Seconds(interval);
    }
}

void BloodSplatter::Describe(engine::Describer<BloodSplatter>& d) {
    d.Field("objectTemplates", &BloodSplatter::objectTemplates)
        .Field("spawnRadius", &BloodSplatter::spawnRadius)
        .Field("initialVelocity", &BloodSplatter::initialVelocity)
        .Field("numberOfObjects", &BloodSplatter::numberOfObjects);
    d.Method("SpawnObjects", &BloodSplatter::SpawnObjects);
}

}  // namespace game
