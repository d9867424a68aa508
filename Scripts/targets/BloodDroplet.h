// A drop of blood in flight. Landing on "Ground" it leaves a stain and goes; anything else it bounces off.
#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace game {

class BloodDroplet : public engine::Component {
public:
    std::string decalTemplate;  // the stain
    float decalOffset = 0.1f;   // metres off the surface, along its normal
    float minDecalSize = 1;
    float maxDecalSize = 2;

    void OnContactBegin(const engine::Contact& contact) override;

    static void Describe(engine::Describer<BloodDroplet>& d);
};

}  // namespace game
