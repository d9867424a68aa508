// A practice target that wanders from point to point inside a circle around where it started.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class TargetPractice : public engine::Component {
public:
    float moveSpeed = 3;  // m/s
    float radius = 5;     // metres
    engine::Vec3 startPosition{0};
    engine::Vec3 targetPosition{0};

    void PickTarget();
    void OnCreated() override;
    void OnFrame() override;

    static void Describe(engine::Describer<TargetPractice>& d) {
        d.Field("moveSpeed", &TargetPractice::moveSpeed).Field("radius", &TargetPractice::radius);
    }
};

}  // namespace game
