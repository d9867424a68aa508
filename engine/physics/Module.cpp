/*
 * Registers the physics component types under fixed names and installs one PhysicsWorld per
 * runtime.
 */
#include "engine/physics/Module.h"

#include "engine/physics/BoxShape.h"
#include "engine/physics/CapsuleShape.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/ConvexMeshShape.h"
#include "engine/physics/MeshShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereShape.h"
#include "engine/physics/TerrainShape.h"
#include "engine/physics/Wheel.h"

namespace engine {

void RegisterPhysicsComponents(TypeRegistry& registry) {
    registry.Register<RigidBody>("RigidBody");
    registry.Register<BoxShape>("BoxShape");
    registry.Register<SphereShape>("SphereShape");
    registry.Register<CapsuleShape>("CapsuleShape");
    registry.Register<ConvexMeshShape>("ConvexMeshShape");
    registry.Register<MeshShape>("MeshShape");
    registry.Register<TerrainShape>("TerrainShape");
    registry.Register<Wheel>("Wheel");
    registry.Register<CharacterMover>("CharacterMover");
}

PhysicsWorld& InstallPhysics(Runtime& runtime) {
    // A second call returns the world already there, so bodies and shapes stay in one simulation.
    if (auto* existing = runtime.GetSystem<PhysicsWorld>()) return *existing;
    auto world = std::make_unique<PhysicsWorld>();
    // Taken before ownership passes to the runtime below.
    PhysicsWorld& ref = *world;
    runtime.AddSystem(std::move(world));
    // The current scene may have loaded before this system existed, so its live components are
    // registered now instead of at the next load.
    ref.OnSceneLoaded(runtime.GetScene());
    return ref;
}

}  // namespace engine
