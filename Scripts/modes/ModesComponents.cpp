/*
 * Enters the components of the game modes into the engine's type registry, each under a text name.
 * It creates no objects; it only ties each name to a C++ class in the registry passed in by the
 * caller.
 */
#include "Scripts/modes/ModesComponents.h"

#include "Scripts/modes/CameraLerpController.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/DropperMissionScript.h"
#include "Scripts/modes/FlightReplay.h"
#include "Scripts/modes/Freeplay.h"
#include "Scripts/modes/FreeplayStats.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/KillFeedElement.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/modes/OpeningMessage.h"
#include "Scripts/modes/VehicleBriefElement.h"
#include "Scripts/targets/BombedVehicle.h"

namespace game {

void RegisterModesComponents(engine::TypeRegistry& types) {
    // Each name repeats its class name by hand, so the two must be kept in step when a class is
    // renamed. A new component needs its header included above and a line of its own here.
    types.Register<KillFeed>("KillFeed");
    types.Register<KillFeedElement>("KillFeedElement");
    types.Register<VehicleBriefElement>("VehicleBriefElement");
    types.Register<DataCarrier>("DataCarrier");
    types.Register<FreeplayStats>("FreeplayStats");
    types.Register<DroneController>("DroneController");
    types.Register<MissionScript>("MissionScript");
    types.Register<Freeplay>("Freeplay");
    types.Register<CameraLerpController>("CameraLerpController");
    types.Register<OpeningMessage>("OpeningMessage");
    types.Register<DropperMissionScript>("DropperMissionScript");
    types.Register<FlightReplay>("FlightReplay");
    // The dropper mission's own simple target, registered with the mission that counts it.
    types.Register<BombedVehicle>("BombedVehicle");
}

}  // namespace game
