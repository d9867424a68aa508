// Names the part of a vehicle a collision shape stands for ("Damage", "Ammo", "Crew1", ...). Sits on the
// shape's own object; the vehicle resolves hits by this text.
#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace game {

class VehiclePart : public engine::Component {
public:
    std::string part;  // compared exactly, case-sensitive

    static void Describe(engine::Describer<VehiclePart>& d) { d.Field("part", &VehiclePart::part); }
};

}  // namespace game
