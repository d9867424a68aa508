// A capsule character controller. It moves only when told to, sliding along walls, climbing steps up
// to stepOffset and slopes up to slopeLimit. Gravity is the caller's business: add it to the delta.
// Other bodies and queries see the capsule as a shape on the character's object.
#pragma once

#include <cstdint>

#include "engine/physics/Shape.h"

namespace engine {

class CharacterMover : public Shape {
public:
    float height = 2;  // end to end; may change at run time (crouching)
    float radius = 0.5f;
    float stepOffset = 0.3f;               // highest ledge walked onto without jumping (metres)
    float slopeLimit = 45;                 // steepest walkable slope in degrees
    float skinWidth = 0.02f;               // gap kept to what the capsule touches
    uint32_t collisionMask = 0xffffffffu;  // layers the capsule collides with

    // Moves by `delta` (world space, metres) with collisions. Returns the movement made.
    Vec3 Move(Vec3 delta);
    // True when the last Move ended standing on walkable ground.
    bool IsGrounded() const { return grounded_; }
    // The velocity of the last Move (movement made divided by the frame time).
    Vec3 Velocity() const { return velocity_; }

    static void Describe(Describer<CharacterMover>& d) {
        DescribeShape(d);
        d.Field("height", &CharacterMover::height)
            .Field("radius", &CharacterMover::radius)
            .Field("stepOffset", &CharacterMover::stepOffset)
            .Field("slopeLimit", &CharacterMover::slopeLimit)
            .Field("skinWidth", &CharacterMover::skinWidth)
            .Field("collisionMask", &CharacterMover::collisionMask);
    }

private:
    friend class PhysicsWorld;
    bool grounded_ = false;
    Vec3 velocity_{0};
};

}  // namespace engine
