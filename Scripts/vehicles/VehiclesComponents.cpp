/*
 * Ties each player vehicle class to the string the type registry will know it by; the strings are
 * plain literals, so renaming a class leaves its registered name alone, while editing a string
 * changes it.
 */
#include "Scripts/vehicles/VehiclesComponents.h"

#include "Scripts/vehicles/Helicopter.h"
#include "Scripts/vehicles/ManualVehicleControl.h"
#include "Scripts/vehicles/Rocket.h"
#include "Scripts/vehicles/RotorDownwashDust.h"
#include "Scripts/vehicles/Tank.h"
#include "Scripts/vehicles/VehicleSeats.h"
#include "engine/scene/SceneObject.h"

namespace game {

void RegisterPlayerVehicleComponents(engine::TypeRegistry& types) {
    types.Register<Helicopter>("Helicopter");
    types.Register<Rocket>("Rocket");
    types.Register<RotorDownwashDust>("RotorDownwashDust");
    types.Register<Tank>("Tank");
    types.Register<ManualVehicleControl>("ManualVehicleControl");
    types.Register<VehicleSeats>("VehicleSeats");
}

}  // namespace game
