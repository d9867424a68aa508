/*
 * Ties each target component class to a text name in the type registry passed in. It keeps no
 * state of its own, so one call covers the whole group for that registry.
 */
#include "Scripts/targets/VehicleComponents.h"

#include "Scripts/targets/ATGM.h"
#include "Scripts/targets/ArmorPart.h"
#include "Scripts/targets/DefensiveLine.h"
#include "Scripts/targets/FireUpwards.h"
#include "Scripts/targets/GAZTigr.h"
#include "Scripts/targets/GroundDust.h"
#include "Scripts/targets/OneHitVehicle.h"
#include "Scripts/targets/RandomizeRotation.h"
#include "Scripts/targets/TankArmor.h"
#include "Scripts/targets/TankVehicle.h"
#include "Scripts/targets/TargetPractice.h"
#include "Scripts/targets/TerrainPainter.h"
#include "Scripts/targets/TrackedVehicle.h"
#include "Scripts/targets/UIFaceCameraWorldSpace.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehicleAI.h"
#include "Scripts/targets/VehiclePart.h"
#include "Scripts/targets/WheeledVehicle.h"
#include "engine/scene/SceneObject.h"

namespace game {

// A new component of this group needs both its header above and a line here. The name is a
// separate string: renaming a class does not change it, while editing the string changes the name
// the type is registered under.
void RegisterVehicleComponents(engine::TypeRegistry& types) {
    // Each string repeats its class name letter for letter, and each class appears once.
    types.Register<Vehicle>("Vehicle");
    types.Register<VehiclePart>("VehiclePart");
    types.Register<ArmorPart>("ArmorPart");
    types.Register<TankArmor>("TankArmor");
    types.Register<OneHitVehicle>("OneHitVehicle");
    types.Register<VehicleAI>("VehicleAI");
    types.Register<TankVehicle>("TankVehicle");
    types.Register<ATGM>("ATGM");
    types.Register<DefensiveLine>("DefensiveLine");
    types.Register<FireUpwards>("FireUpwards");
    types.Register<GAZTigr>("GAZTigr");
    types.Register<GroundDust>("GroundDust");
    types.Register<RandomizeRotation>("RandomizeRotation");
    types.Register<TargetPractice>("TargetPractice");
    types.Register<TerrainPainter>("TerrainPainter");
    types.Register<TrackedVehicle>("TrackedVehicle");
    types.Register<UIFaceCameraWorldSpace>("UIFaceCameraWorldSpace");
    types.Register<WheeledVehicle>("WheeledVehicle");
}

}  // namespace game
