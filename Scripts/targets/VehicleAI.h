// Waypoint AI of wheeled targets; the driving itself comes with vehicle driving.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class VehicleAI : public engine::Component {
public:
    static void Describe(engine::Describer<VehicleAI>&) {}
};

}  // namespace game
