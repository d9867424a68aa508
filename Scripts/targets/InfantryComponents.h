// Registers the infantry target components.
#pragma once

#include "engine/scene/TypeRegistry.h"

namespace game {

void RegisterInfantryComponents(engine::TypeRegistry& types);

}  // namespace game
