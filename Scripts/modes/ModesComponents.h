// Registers the mission and game-mode components.
#pragma once

#include "engine/scene/TypeRegistry.h"

namespace game {

void RegisterModesComponents(engine::TypeRegistry& types);

}  // namespace game
