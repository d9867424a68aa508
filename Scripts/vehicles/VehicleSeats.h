// The seats of the vehicle range: one vehicle is driven at a time. Taking seat i turns on its view (the
// object holding its camera and HUD) and its control component and turns every other seat's off, so the
// keys and sticks move one vehicle only. Bound to the range's seat buttons and the keys 7, 8, 9.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace game {

class Helicopter;
class Tank;
class ManualVehicleControl;

class VehicleSeats : public engine::Component {
public:
    // Seat 0 the helicopter, 1 the tank, 2 the car.
    std::vector<engine::Handle<engine::SceneObject>> views;  // per seat: camera and HUD
    engine::Handle<Helicopter> helicopter;
    engine::Handle<Tank> tank;
    engine::Handle<ManualVehicleControl> car;
    int current = 0;

    void OnFirstFrame() override;
    void OnFrame() override;

    // Takes seat `index`; an index without a seat is refused with a warning and changes nothing.
    void Select(int index);

    static void Describe(engine::Describer<VehicleSeats>& d);
};

}  // namespace game
