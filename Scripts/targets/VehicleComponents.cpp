#include "Scripts/targets/VehicleComponents.h"

#include "Scripts/targets/ArmorPart.h"
#include "Scripts/targets/OneHitVehicle.h"
#include "Scripts/targets/TankArmor.h"
#include "Scripts/targets/TankVehicle.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehicleAI.h"
#include "Scripts/targets/VehiclePart.h"

namespace game {

void RegisterVehicleComponents(engine::TypeRegistry& types) {
    types.Register<Vehicle>("Vehicle");
    types.Register<VehiclePart>("VehiclePart");
    types.Register<ArmorPart>("ArmorPart");
    types.Register<TankArmor>("TankArmor");
    types.Register<OneHitVehicle>("OneHitVehicle");
    types.Register<VehicleAI>("VehicleAI");
    types.Register<TankVehicle>("TankVehicle");
}

}  // namespace game
