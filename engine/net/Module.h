// The network components the scene loader knows by name.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace engine::net {
void RegisterNetComponents(TypeRegistry& types);
}
