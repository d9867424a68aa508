/*
 * Enters the infantry component classes in the type registry, each under a string equal to its
 * class name; a new infantry component needs its own line here.
 */
#include "Scripts/targets/InfantryComponents.h"

#include "Scripts/targets/BloodDroplet.h"
#include "Scripts/targets/BloodSplatter.h"
#include "Scripts/targets/Soldier.h"
#include "Scripts/targets/StationarySoldier.h"

namespace game {

void RegisterInfantryComponents(engine::TypeRegistry& types) {
    types.Register<Soldier>("Soldier");
    types.Register<StationarySoldier>("StationarySoldier");
    types.Register<BloodSplatter>("BloodSplatter");
    types.Register<BloodDroplet>("BloodDroplet");
}

}  // namespace game
