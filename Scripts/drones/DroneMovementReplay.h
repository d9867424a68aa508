// An instant replay of the last seconds of a flight: keeps a short trail of the object's world poses and,
// when asked, flies the object back through them at a steady speed.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace game {

// One recorded world pose.
struct TransformSnapshot {
    engine::Vec3 Position{0};
    engine::Quat Rotation = engine::Identity();

    TransformSnapshot() = default;
    TransformSnapshot(engine::Vec3 position, engine::Quat rotation)
        : Position(position), Rotation(rotation) {}

    static void Describe(engine::Describer<TransformSnapshot>& d);
};

class DroneMovementReplay : public engine::Component {
public:
    static constexpr size_t kMaxPoses = 5;

    float recordInterval = 0.4f;                     // s between recorded poses
    float replaySpeed = 10;                          // m/s along the recorded path
    std::vector<TransformSnapshot> movementHistory;  // oldest first, at most kMaxPoses
    bool isReplaying = false;
    float timer = 0;  // s since the last recording

    void OnPhysicsStep() override;

    // Appends the current world pose, dropping the oldest past kMaxPoses.
    void RecordMovement();
    // Puts the object on the oldest pose and flies it through the rest. Ignored while a replay runs or
    // with fewer than two poses.
    void StartReplay();

    static void Describe(engine::Describer<DroneMovementReplay>& d);

private:
    engine::Routine ReplayMovement();
    void Place(const TransformSnapshot& pose);
    void HoldBody(bool hold);
    bool bodyWasKinematic_ = false;
};

}  // namespace game
