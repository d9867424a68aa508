// What a contact callback receives: the touching points and who is on the other side.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Shape;
class RigidBody;

struct ContactPoint {
    Vec3 point{0};         // world space
    Vec3 normal{0};        // unit, pointing out of the other shape towards this one
    float separation = 0;  // negative while the shapes overlap
};

// Seen from one side of the pair: `shape` and `body` are this side, `otherShape` and `otherBody` the
// other. The pointers stay valid for the duration of the callback (destruction is deferred).
struct Contact {
    std::vector<ContactPoint> points;  // empty in contact-end callbacks
    Shape* shape = nullptr;
    RigidBody* body = nullptr;  // null for a static shape
    Shape* otherShape = nullptr;
    RigidBody* otherBody = nullptr;  // null when the other shape is static
    // This side's velocity minus the other side's, at the first contact point (m/s).
    Vec3 relativeVelocity{0};
};

}  // namespace engine
