/*
 * Makes the settings panel known to a type registry as "SavedSettings".
 */
#include "Scripts/menu/SettingsComponents.h"

#include "Scripts/menu/SavedSettings.h"

namespace game {

void RegisterSettingsComponents(engine::TypeRegistry& types) {
    types.Register<SavedSettings>("SavedSettings");
}

}  // namespace game
