// Registers every game component with the engine and defines the game's tags and layers.
#pragma once

#include "engine/scene/TypeRegistry.h"

namespace game {

void RegisterGameComponents(engine::TypeRegistry& types);

}  // namespace game
