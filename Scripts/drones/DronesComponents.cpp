/*
 * Ties the drone component classes to the string names under which the type registry is to know
 * them. It holds no state and runs no gameplay code: the includes bring in the class definitions,
 * and one function passes the class and its name, pair by pair, to the registry it is given.
 */
#include "Scripts/drones/DronesComponents.h"

#include "Scripts/drones/BlastWave.h"
#include "Scripts/drones/BomberArmamentIndividual.h"
#include "Scripts/drones/DroneExplosion.h"
#include "Scripts/drones/DroneMovementReplay.h"
#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/DropperDrone.h"
#include "Scripts/drones/ForceField.h"
#include "Scripts/drones/GrenadeScript.h"
#include "Scripts/drones/Jammer.h"
#include "Scripts/drones/Lancet.h"
#include "Scripts/drones/LancetUIBoxMovement.h"
#include "Scripts/drones/LauncherDrone.h"
#include "Scripts/drones/MenuDrone.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/drones/RocketScript.h"
#include "Scripts/drones/ShrapnelFXScript.h"
#include "Scripts/drones/StrikeReplay.h"

namespace game {

// A new component needs two edits here: its header above, since the class is used as a template
// argument, and its own line with a name. Each name repeats the class name exactly, so renaming a
// class means deciding whether its string changes with it.
void RegisterDronesComponents(engine::TypeRegistry& types) {
    types.Register<DroneScript>("DroneScript");
    types.Register<DroneExplosion>("DroneExplosion");
    types.Register<ReconScript>("ReconScript");
    types.Register<Jammer>("Jammer");
    types.Register<ForceField>("ForceField");
    types.Register<DroneMovementReplay>("DroneMovementReplay");
    types.Register<MenuDrone>("MenuDrone");
    types.Register<StrikeReplay>("StrikeReplay");
    types.Register<BlastWave>("BlastWave");
    types.Register<LauncherDrone>("LauncherDrone");
    types.Register<RocketScript>("RocketScript");
    types.Register<Lancet>("Lancet");
    types.Register<LancetUIBoxMovement>("LancetUIBoxMovement");
    types.Register<DropperDrone>("DropperDrone");
    types.Register<GrenadeScript>("GrenadeScript");
    types.Register<BomberArmamentIndividual>("BomberArmamentIndividual");
    types.Register<ShrapnelFXScript>("ShrapnelFXScript");
}

}  // namespace game
