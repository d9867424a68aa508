// A scene fly-by: moves its camera around a loop of fixed viewpoints while keeping it aimed at one point.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace game {

class CameraLerpController : public engine::Component {
public:
    std::vector<engine::Handle<engine::SceneObject>> cameraPositions;  // the viewpoints, visited in order
    float moveSpeed = 5;                                               // m/s
    float rotationSpeed = 3;                          // fraction of the way to the aim per second
    float positionThreshold = 0.1f;                   // m, closer than this counts as arrived
    engine::Handle<engine::SceneObject> targetPoint;  // what the camera looks at
    int currentPositionIndex = 0;

    void OnPhysicsStep() override;

    static void Describe(engine::Describer<CameraLerpController>& d);
};

}  // namespace game
