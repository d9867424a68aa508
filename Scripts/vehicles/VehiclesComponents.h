// Registers the player-driven vehicles: the helicopter and its rockets and dust, the tank and the
// wheeled vehicle's manual control.
#pragma once

#include "engine/scene/TypeRegistry.h"

namespace game {

void RegisterPlayerVehicleComponents(engine::TypeRegistry& types);

}  // namespace game
