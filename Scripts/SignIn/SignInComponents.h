// Registers the account components with the runtime's type registry.
#pragma once

#include "engine/scene/TypeRegistry.h"

namespace game {
void RegisterSignInComponents(engine::TypeRegistry& types);
}
