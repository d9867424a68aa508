// Registers the main menu, progress and loadout components.
#pragma once

#include "engine/scene/TypeRegistry.h"

namespace game {

void RegisterMenuComponents(engine::TypeRegistry& types);

}  // namespace game
