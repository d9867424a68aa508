/*
 * Registers NavAgent by name and builds a NavSystem that bakes from static physics geometry.
 */
#include "engine/nav/Module.h"

#include "engine/nav/NavAgent.h"

namespace engine {

void RegisterNavComponents(TypeRegistry& types) {
    types.Register<NavAgent>("NavAgent");
}

NavSystem& InstallNav(Runtime& runtime, NavSystemSettings settings, uint32_t geometryLayers) {
    auto system = std::make_unique<NavSystem>(runtime, PhysicsStaticGeometry(geometryLayers), settings);
    // Taken before the move, which leaves system null.
    NavSystem& ref = *system;
    runtime.AddSystem(std::move(system));
    return ref;
}

}  // namespace engine
