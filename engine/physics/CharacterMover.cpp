#include "engine/physics/CharacterMover.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

namespace engine {

Vec3 CharacterMover::Move(Vec3 delta) {
    if (!World()) {
        // Outside a physics world there is nothing to collide with.
        Object().SetPosition(Object().Position() + delta);
        grounded_ = false;
        return delta;
    }
    return World()->MoveCharacter(*this, delta);
}

}  // namespace engine
