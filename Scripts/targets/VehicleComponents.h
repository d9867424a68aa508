// Registers the vehicle target components.
#pragma once

#include "engine/scene/TypeRegistry.h"

namespace game {

void RegisterVehicleComponents(engine::TypeRegistry& types);

}  // namespace game
