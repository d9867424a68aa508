// The three passes every warhead's blast runs, written once for the kamikaze drone and reused by the
// rocket, the loitering munition, the grenades and the networked drone. Centres are world positions,
// radii in metres.
#pragma once

#include "engine/core/Math.h"

namespace engine {
class PhysicsWorld;
}

namespace game {

// Infantry pass: every shape within `explosionRadius` of `centre` is considered. Loose bodies (and dead
// soldiers' bones) are pushed outward with `explosionMagnitude`; moving soldiers die within `lethalRadius`
// and are startled out to `startleRadius`; stationary soldiers die within 0.8 of `explosionRadius` and
// are startled beyond it. Only soldiers with a shape inside `explosionRadius` are considered at all.
void BlastInfantry(engine::PhysicsWorld& world, engine::Vec3 centre, float explosionRadius,
                   float explosionMagnitude, float lethalRadius, float startleRadius);

// Penetration ray: true when a ray from `origin` along `direction`, `length` long, against the vehicle
// layer meets a shape whose VehiclePart is "Ammo" (the tag alone does not count).
bool PenetrationRayFindsAmmo(const engine::PhysicsWorld& world, engine::Vec3 origin, engine::Vec3 direction,
                             float length);

// Debris pass: bricks within `yield` are released and thrown, then every "Armor" shape within it is torn
// loose (given a body of its own when it has none) and thrown; the push falls off with distance and adds
// a random spin of `force`.
void BlastDebris(engine::PhysicsWorld& world, engine::Vec3 centre, float yield, float force);

// The unit vector from `from` to `to`, or zero when the two are closer than 0.00001.
engine::Vec3 BlastDirection(engine::Vec3 from, engine::Vec3 to);
// A unit vector with three components drawn from [-1, 1], or zero when it came out shorter than 0.00001.
engine::Vec3 RandomSpinAxis();

}  // namespace game
