// Registers the settings panel components (the panel, its CONTROLS page and the page's live drawings).
#pragma once

#include "engine/scene/TypeRegistry.h"

namespace game {

void RegisterSettingsComponents(engine::TypeRegistry& types);

}  // namespace game
