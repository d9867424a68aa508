// Tracked drive of target vehicles; the driving itself comes with vehicle driving.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class TankVehicle : public engine::Component {
public:
    float maxMotorTorque = 150;
    int breaksCalls = 0;  // how often the tracks were braked (read by tests until the drive exists)

    // Stops the tracks.
    void Breaks();

    static void Describe(engine::Describer<TankVehicle>& d) {
        d.Field("maxMotorTorque", &TankVehicle::maxMotorTorque);
        d.Method("Breaks", &TankVehicle::Breaks);
    }
};

}  // namespace game
