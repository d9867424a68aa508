// The reach of an explosion effect on the scenery that breaks under it: when the effect is created, every
// living jammer with a contact shape within `radius` of the blast is destroyed (its Die), so a strike on
// or next to a jamming station knocks it out.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class BlastWave : public engine::Component {
public:
    float radius = 4;  // m

    void OnCreated() override;

    static void Describe(engine::Describer<BlastWave>& d);
};

}  // namespace game
