// The physics module: component registration and the physics world system.
#pragma once

#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

class PhysicsWorld;

// Registers RigidBody, the shape types, Wheel and CharacterMover by name.
void RegisterPhysicsComponents(TypeRegistry& registry);
// Adds the physics world to the runtime and returns it.
PhysicsWorld& InstallPhysics(Runtime& runtime);

}  // namespace engine
