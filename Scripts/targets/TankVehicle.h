// Tracked drive of target vehicles; the driving itself comes with vehicle driving.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class TankVehicle : public engine::Component {
public:
    float maxMotorTorque = 150;

    // Brakes the tracks; with the torque at 0 this brings the hull to rest. The track wheels it brakes
    // come with vehicle driving, so until then there is nothing to brake and setting the torque to 0 is
    // the whole stop.
    void Breaks();

    static void Describe(engine::Describer<TankVehicle>& d) {
        d.Field("maxMotorTorque", &TankVehicle::maxMotorTorque);
        d.Method("Breaks", &TankVehicle::Breaks);
    }
};

}  // namespace game
