/*
 * Runs a small lock-on state machine from a repeating routine that starts on the first frame. Each
 * look picks the visible drone closest to the launcher's axis, then advances, completes or resets
 * the lock. The timer and the state flags carry progress from one look to the next. The result
 * leaves through the weapon's target, which is set when the lock completes and then left untouched
 * while the lock holds.
 */
#include "Scripts/multiplayer/MANPADSLockOn.h"
#include "Scripts/multiplayer/SoldierMP.h"

#include <cmath>

#include "Scripts/multiplayer/Weapon.h"
#include "engine/audio/SoundSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;

void MANPADSLockOn::Describe(engine::Describer<MANPADSLockOn>& d) {
    d.Field("lockStartPosition", &MANPADSLockOn::lockStartPosition)
        .Field("lockOnAngle", &MANPADSLockOn::lockOnAngle)
        .Field("lockOnRange", &MANPADSLockOn::lockOnRange)
        .Field("lockOnTime", &MANPADSLockOn::lockOnTime)
        .Field("droneLayer", &MANPADSLockOn::droneLayer)
        .Field("obstructionLayer", &MANPADSLockOn::obstructionLayer)
        .Field("lockingSound", &MANPADSLockOn::lockingSound)
        .Field("lockedSound", &MANPADSLockOn::lockedSound)
        .Field("canLock", &MANPADSLockOn::canLock)
        .Field("weapon", &MANPADSLockOn::weapon);
}

void MANPADSLockOn::OnFirstFrame() {
    StartRoutine(Search());
}

// CheckTarget adds kCheckInterval to lockTimer on each look, so the wait here has to use the same
// constant or lock times drift from real time.
engine::Routine MANPADSLockOn::Search() {
    for (;;) {
        CheckTarget();
        co_await engine::Seconds(kCheckInterval);
    }
}

void MANPADSLockOn::SetTarget(SceneObject* drone) {
    if (Weapon* w = weapon.Get()) w->target = drone ? drone->Self() : engine::Handle<SceneObject>();
}

void MANPADSLockOn::CheckTarget() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    SceneObject* origin = lockStartPosition.Get() ? lockStartPosition.Get() : &Object();
    const Vec3 from = origin->Position();
    const Vec3 axis = Object().Forward();
    // The setting is the whole cone, so half of it is compared: 30 degrees gives cos 15 = 0.966. A
    // drone 10 degrees off axis (0.985) passes, one 20 degrees off (0.940) does not.
    const float threshold = std::cos(glm::radians(lockOnAngle / 2));
    const uint32_t drones = MaskOf(droneLayer, false);
    const uint32_t walls = MaskOf(obstructionLayer, false);
    SceneObject* best = nullptr;
    // Below the range of a cosine, so the first drone to pass the tests is taken.
    float bestDot = -2;
    if (world && drones)
        for (engine::Shape* shape : world->OverlapSphere(from, lockOnRange, drones)) {
            const Vec3 at = shape->Object().Position();
            const Vec3 to = at - from;
            // A drone at the origin itself has no direction, and normalizing a zero vector would
            // divide by zero.
            if (glm::length(to) < 1e-4f) continue;
            const float d = glm::dot(glm::normalize(to), axis);
            if (d <= threshold) continue;
            if (walls && world->Linecast(from, at, walls)) continue;
            if (d > bestDot) {
                bestDot = d;
                best = &shape->Object();
            }
        }
    auto* locking = lockingSound.Get();
    auto* locked = lockedSound.Get();
    if (best && canLock) {
        if (isLocked) return;  // the locked drone stays the target
        lockTimer += kCheckInterval;
        isLockless = false;
        // With 3 s and 0.2 s a look, this takes about 15 looks in a row, the first sighting
        // included.
        if (lockTimer >= lockOnTime) {
            isLocking = false;
            isLocked = true;
            SetTarget(best);
            if (locked && !locked->IsPlaying()) locked->Play();
            if (locking) locking->Stop();
        } else {
            isLocking = true;
            isLocked = false;
            SetTarget(nullptr);
            // This branch runs on each look while the count goes on, hence the test for a sound
            // already playing.
            if (locking && !locking->IsPlaying()) locking->Play();
            if (locked) locked->Stop();
        }
        return;
    }
    // Reached with no drone in view or with canLock off. Progress is not kept: a single failed
    // look sets the count back to zero.
    SetTarget(nullptr);
    lockTimer = 0;
    isLockless = true;
    isLocking = isLocked = false;
    if (locking) locking->Stop();
    if (locked) locked->Stop();
}

}  // namespace game
