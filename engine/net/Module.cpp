/*
 * Registers the two networking component types with the type registry, each under its class name
 * as text.
 */
#include "engine/net/Module.h"

#include "engine/net/NetworkView.h"
#include "engine/net/TransformStream.h"
#include "engine/scene/TypeRegistry.h"

namespace engine::net {

void RegisterNetComponents(TypeRegistry& types) {
    types.Register<NetworkView>("NetworkView");
    types.Register<TransformStream>("TransformStream");
}

}  // namespace engine::net
