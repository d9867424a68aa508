/*
 * Moves an object in straight lines towards random goals in a horizontal disc around its creation
 * point, choosing a new goal once the current one is nearly reached.
 */
#include "Scripts/targets/TargetPractice.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {
constexpr float kArrived = 0.1f;
}

void TargetPractice::OnCreated() {
    // Must precede PickTarget, which places every goal relative to startPosition.
    startPosition = Object().Position();
    PickTarget();
}

void TargetPractice::PickTarget() {
    // A uniform point in the unit disc: the square root keeps the centre from crowding.
    engine::Random& r = engine::GlobalRandom();
    float angle = r.Range(0, 2 * engine::kPi);
    float dist = std::sqrt(r.Value());
    // With radius 5, a draw of 0.25 gives sqrt(0.25) * 5 = 2.5 metres from the start.
    targetPosition = startPosition + engine::Vec3(std::cos(angle), 0, std::sin(angle)) * (dist * radius);
}

void TargetPractice::OnFrame() {
    engine::SceneObject& o = Object();
    o.SetPosition(engine::MoveTowards(o.Position(), targetPosition, moveSpeed * Time().deltaTime));
    if (glm::length(o.Position() - targetPosition) < kArrived) PickTarget();
}

}  // namespace game
