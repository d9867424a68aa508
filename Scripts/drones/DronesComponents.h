// Registers the drone components: the flight and strike of the player's drones, the observation drone,
// jammers and force fields.
#pragma once

#include "engine/scene/TypeRegistry.h"

namespace game {

void RegisterDronesComponents(engine::TypeRegistry& types);

}  // namespace game
