/*
 * Each physics step moves the camera straight towards the current viewpoint, turns it part of the
 * way to the target, and picks the next viewpoint once it is close enough. currentPositionIndex
 * carries the progress from step to step and wraps at the end of the list.
 */
#include "Scripts/modes/CameraLerpController.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/Runtime.h"

namespace game {

void CameraLerpController::OnPhysicsStep() {
    engine::SceneObject* target = targetPoint.Get();
    if (cameraPositions.empty() || !target) {
        engine::log::Warning("Camera positions or target point not set.");
        return;
    }
    const int count = static_cast<int>(cameraPositions.size());
    // An index authored out of range starts the loop over rather than reading past the list.
    if (currentPositionIndex < 0 || currentPositionIndex >= count) currentPositionIndex = 0;
    engine::SceneObject* viewpoint = cameraPositions[static_cast<size_t>(currentPositionIndex)].Get();
    if (!viewpoint) {
        currentPositionIndex = (currentPositionIndex + 1) % count;  // a missing viewpoint is skipped
        return;
    }

    const float t = Time().deltaTime;
    engine::SceneObject& camera = Object();
    // Limits the move to moveSpeed * t: at 5 m/s and a step of 0.02 s, 0.1 m.
    camera.SetPosition(engine::MoveTowards(camera.Position(), viewpoint->Position(), moveSpeed * t));

    const engine::Vec3 toTarget = target->Position() - camera.Position();
    // On top of the target there is no direction to look in, so the rotation is kept.
    if (glm::length(toTarget) > 1e-5f) {
        const engine::Quat aim = engine::LookRotation(toTarget);
        camera.SetRotation(engine::Nlerp(camera.Rotation(), aim, engine::Clamp01(t * rotationSpeed)));
    }

    // The comparison is strict, so positionThreshold must be above zero or even an exact arrival
    // never advances the loop.
    if (glm::distance(camera.Position(), viewpoint->Position()) < positionThreshold)
        currentPositionIndex = (currentPositionIndex + 1) % count;
}

void CameraLerpController::Describe(engine::Describer<CameraLerpController>& d) {
    d.Field("cameraPositions", &CameraLerpController::cameraPositions)
        .Field("moveSpeed", &CameraLerpController::moveSpeed)
        .Field("rotationSpeed", &CameraLerpController::rotationSpeed)
        .Field("positionThreshold", &CameraLerpController::positionThreshold)
        .Field("targetPoint", &CameraLerpController::targetPoint)
        .Field("currentPositionIndex", &CameraLerpController::currentPositionIndex);
}

}  // namespace game
