// Navigation: a navigation mesh baked from the level's static physics shapes, and agents that walk on it.
#pragma once

#include <cstdint>

#include "engine/nav/NavSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

void RegisterNavComponents(TypeRegistry& types);

// Adds the navigation system. It bakes from the static, enabled, non-trigger physics shapes on
// `geometryLayers` when each scene loads, so install it after physics.
NavSystem& InstallNav(Runtime& runtime, NavSystemSettings settings = {},
                      uint32_t geometryLayers = layers::kAll);

// The static physics geometry of the runtime's physics world as a bake source.
NavGeometrySource PhysicsStaticGeometry(uint32_t layerMask = layers::kAll);

}  // namespace engine
