/*
 * Puts the game's types into the engine's registry in one call: the vocabulary is defined first,
 * then each feature area adds its own components to the same registry.
 */
#include "Scripts/GameComponents.h"

#include "Scripts/SignIn/SignInComponents.h"
#include "Scripts/multiplayer/MultiplayerComponents.h"
#include "Scripts/drones/DronesComponents.h"
#include "Scripts/menu/MenuComponents.h"
#include "Scripts/menu/SettingsComponents.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/InfantryComponents.h"
#include "Scripts/targets/VehicleComponents.h"
#include "Scripts/vehicles/VehiclesComponents.h"

namespace game {

void RegisterGameComponents(engine::TypeRegistry& types) {
    // Runs ahead of the registrations so that the names it defines are already there for them.
    DefineGameVocabulary();
    RegisterModesComponents(types);
    RegisterDronesComponents(types);
    RegisterVehicleComponents(types);
    RegisterPlayerVehicleComponents(types);
    RegisterInfantryComponents(types);
    RegisterMenuComponents(types);
    RegisterSettingsComponents(types);
    RegisterSignInComponents(types);
    RegisterMultiplayerComponents(types);
}

}  // namespace game
