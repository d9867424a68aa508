// One hit of a ray or line cast against the physics world.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Shape;
class RigidBody;

struct RayHit {
    Vec3 point{0};       // world space
    Vec3 normal{0};      // surface normal at the hit, facing the ray
    float distance = 0;  // metres from the ray's origin
    Shape* shape = nullptr;
    RigidBody* body = nullptr;  // null for a static shape
};

}  // namespace engine
