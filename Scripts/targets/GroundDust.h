// Puts a dust effect on the ground under its object when the scene starts.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Component.h"

namespace game {

class GroundDust : public engine::Component {
public:
    std::string dustTemplate;
    uint32_t groundLayer = 0;  // layers the ray passes through

    void OnFirstFrame() override;

    static void Describe(engine::Describer<GroundDust>& d) {
        d.Field("dustTemplate", &GroundDust::dustTemplate).Field("groundLayer", &GroundDust::groundLayer);
    }
};

}  // namespace game
