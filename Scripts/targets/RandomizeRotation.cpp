/*
 * Replaces the yaw of each listed object with a random angle from 0 to 360 degrees, leaving pitch
 * and roll alone.
 */
#include "Scripts/targets/RandomizeRotation.h"

#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"

namespace game {

void RandomizeRotation::OnFirstFrame() {
    for (const auto& h : toRotate)
        if (engine::SceneObject* o = h.Get()) {
            engine::Vec3 e = o->EulerAngles();
            e.y = engine::GlobalRandom().Range(0, 360);
            o->SetEulerAngles(e);
        }
}

}  // namespace game
