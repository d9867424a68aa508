#include "Scripts/drones/DroneMovementReplay.h"

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

void TransformSnapshot::Describe(engine::Describer<TransformSnapshot>& d) {
    d.Field("Position", &TransformSnapshot::Position).Field("Rotation", &TransformSnapshot::Rotation);
}

void DroneMovementReplay::Describe(engine::Describer<DroneMovementReplay>& d) {
    d.Field("recordInterval", &DroneMovementReplay::recordInterval)
        .Field("replaySpeed", &DroneMovementReplay::replaySpeed)
        .Field("movementHistory", &DroneMovementReplay::movementHistory)
        .Field("isReplaying", &DroneMovementReplay::isReplaying)
        .Field("timer", &DroneMovementReplay::timer);
    d.Method("RecordMovement", &DroneMovementReplay::RecordMovement)
        .Method("StartReplay", &DroneMovementReplay::StartReplay);
}

void DroneMovementReplay::OnPhysicsStep() {
    if (isReplaying) return;
    timer += Time().fixedDeltaTime;
    if (timer >= recordInterval) {
        RecordMovement();
        timer = 0;
    }
}

void DroneMovementReplay::RecordMovement() {
    const engine::SceneObject& self = Object();
    movementHistory.emplace_back(self.Position(), self.Rotation());
    while (movementHistory.size() > kMaxPoses)
        movementHistory.erase(movementHistory.begin());
}

void DroneMovementReplay::StartReplay() {
    if (isReplaying || movementHistory.size() < 2) return;
    if (!(replaySpeed > 0) || !std::isfinite(replaySpeed)) {
        // A replay at no speed would never reach its next pose and hold the drone for good.
        engine::log::Error("replay on " + Object().Name() + ": replaySpeed must be a positive number, not " +
                           std::to_string(replaySpeed) + "; the replay does not start");
        return;
    }
    isReplaying = true;
    HoldBody(true);
    Place(movementHistory.front());
    StartRoutine(ReplayMovement());
}

void DroneMovementReplay::Place(const TransformSnapshot& pose) {
    Object().SetPositionAndRotation(pose.Position, pose.Rotation);
}

// The body rides the recorded path instead of fighting it: kinematic while the replay runs, and left at
// rest on the last pose afterwards.
void DroneMovementReplay::HoldBody(bool hold) {
    auto* body = Get<engine::RigidBody>();
    if (!body) return;
    if (hold) {
        bodyWasKinematic_ = body->isKinematic;
        body->SetKinematic(true);
        return;
    }
    body->SetKinematic(bodyWasKinematic_);
    if (!bodyWasKinematic_) {
        body->SetVelocity(engine::Vec3(0));
        body->SetAngularVelocity(engine::Vec3(0));
    }
}

engine::Routine DroneMovementReplay::ReplayMovement() {
    // Runs when the routine ends for any reason, also when the object is switched off mid-replay, so the
    // drone never stays stuck in replay with a frozen body.
    struct Finish {
        std::weak_ptr<engine::Component> owner;
        ~Finish() {
            if (auto c = owner.lock()) {
                auto* replay = static_cast<DroneMovementReplay*>(c.get());
                replay->HoldBody(false);
                replay->isReplaying = false;
                replay->movementHistory.clear();
            }
        }
    } finish{weak_from_this()};

    // A copy: the path being flown cannot change under the routine.
    const std::vector<TransformSnapshot> path = movementHistory;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const TransformSnapshot& current = path[i];
        const TransformSnapshot& next = path[i + 1];
        const float journey = glm::length(next.Position - current.Position) / replaySpeed;
        float elapsed = 0;
        while (elapsed < journey) {
            elapsed += Time().deltaTime;
            const float t = engine::Clamp(elapsed / journey, 0.0f, 1.0f);
            Object().SetPositionAndRotation(current.Position + (next.Position - current.Position) * t,
                                            engine::Nlerp(current.Rotation, next.Rotation, t));
            co_await engine::NextFrame();
        }
        Place(next);
    }
}

}  // namespace game
