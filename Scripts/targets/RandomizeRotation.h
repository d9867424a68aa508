// Gives props a random heading when the scene starts, keeping their tilt.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace game {

class RandomizeRotation : public engine::Component {
public:
    std::vector<engine::Handle<engine::SceneObject>> toRotate;
    float minSize = 3;
    float maxSize = 3.4f;

    void OnFirstFrame() override;

    static void Describe(engine::Describer<RandomizeRotation>& d) {
        d.Field("toRotate", &RandomizeRotation::toRotate)
            .Field("minSize", &RandomizeRotation::minSize)
            .Field("maxSize", &RandomizeRotation::maxSize);
    }
};

}  // namespace game
