// A one-shot radial blast placed with an effect: on creation it throws every loose rigid body within
// `radius` outward and sets it spinning, leaving vehicles alone.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class ForceField : public engine::Component {
public:
    float radius = 5;                    // m
    float minForce = 10, maxForce = 50;  // impulse range drawn per body

    void OnCreated() override;

    static void Describe(engine::Describer<ForceField>& d);
};

}  // namespace game
