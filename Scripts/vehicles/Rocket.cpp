/*
 * The first contact latches a flag, spawns the optional effect at the object's position, then
 * destroys the object.
 */
#include "Scripts/vehicles/Rocket.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

void Rocket::OnContactBegin(const engine::Contact&) {
    if (gone_) return;
    gone_ = true;
    if (!explosion.empty())
        GetScene().Spawn(explosion, Object().Position(), engine::QuatFromEuler({-90, 90, 0}));
    GetScene().Destroy(&Object());
}

}  // namespace game
