/*
 * Selecting a seat compares its index with the position of each view and control and switches them
 * on or off to match. The first frame applies the configured seat, later frames watch the three
 * keys, and Select is also registered as a callable method.
 */
#include "Scripts/vehicles/VehicleSeats.h"

#include <algorithm>
#include <string>

#include "Scripts/vehicles/Helicopter.h"
#include "Scripts/vehicles/ManualVehicleControl.h"
#include "Scripts/vehicles/Tank.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

void VehicleSeats::Describe(engine::Describer<VehicleSeats>& d) {
    d.Field("views", &VehicleSeats::views)
        .Field("helicopter", &VehicleSeats::helicopter)
        .Field("tank", &VehicleSeats::tank)
        .Field("car", &VehicleSeats::car)
        .Field("current", &VehicleSeats::current);
    d.Method("Select", &VehicleSeats::Select);
}

void VehicleSeats::OnFirstFrame() {
    if (views.size() != 3)
        engine::log::Warning("vehicle seats " + Object().Name() + ": " + std::to_string(views.size()) +
                             " views for the three seats");
    const int wanted = current;
    // Cleared first, so if the configured seat is refused, current stays at -1 and any of the
    // three keys can still take a seat.
    current = -1;
    Select(wanted);
}

void VehicleSeats::OnFrame() {
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    if (!input) return;
    const char* keys[] = {"7", "8", "9"};
    for (int i = 0; i < 3; ++i)
        if (input->KeyPressed(keys[i]) && i != current) Select(i);
}

void VehicleSeats::Select(int index) {
    if (index < 0 || index > 2) {
        engine::log::Warning("vehicle seats: there is no seat " + std::to_string(index) + "; the seat stays");
        return;
    }
    current = index;
    for (size_t i = 0; i < views.size(); ++i)
        if (engine::SceneObject* v = views[i].Get()) v->SetActive(static_cast<int>(i) == index);
    // The order must match the seat numbers, since the position in this array is what gets
    // compared with the index.
    engine::Component* controls[] = {helicopter.Get(), tank.Get(), car.Get()};
    for (int i = 0; i < 3; ++i)
        if (controls[i]) controls[i]->SetEnabled(i == index);
}

}  // namespace game
