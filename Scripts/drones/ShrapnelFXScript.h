// Part of an explosion effect: on its first frame it throws a few rays in random directions and raises a
// puff of dust where each fragment would strike the ground or a wall.
#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace game {

class ShrapnelFXScript : public engine::Component {
public:
    std::string dustEffect;  // effect template
    int numberOfRaycasts = 7;
    float raycastDistance = 10;  // m
    int layerMask = -1;          // the layers fragments strike; every layer by default

    void OnFirstFrame() override;

    static void Describe(engine::Describer<ShrapnelFXScript>& d);
};

}  // namespace game
