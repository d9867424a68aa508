// Registers the settings panel components.
#pragma once

#include "engine/scene/TypeRegistry.h"

namespace game {

void RegisterSettingsComponents(engine::TypeRegistry& types);

}  // namespace game
