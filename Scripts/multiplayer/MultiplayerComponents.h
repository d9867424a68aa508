// Registers the multiplayer screen's components with the scene loader.
#pragma once

#include "engine/scene/TypeRegistry.h"

namespace game {

void RegisterMultiplayerComponents(engine::TypeRegistry& types);

}  // namespace game
