// The one place navigation reads the physics world.
#include "engine/core/Log.h"
#include "engine/nav/Module.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// The returned callback captures just the mask and looks the physics world up when a bake runs, so
// it can be made before physics is installed. Without a world both vectors stay untouched.
NavGeometrySource PhysicsStaticGeometry(uint32_t layerMask) {
    return [layerMask](Runtime& runtime, std::vector<Vec3>& vertices, std::vector<int>& indices) {
        PhysicsWorld* world = runtime.GetSystem<PhysicsWorld>();
        if (!world) {
            log::Warning("navigation found no physics world to bake the navigation mesh from");
            return;
        }
        world->GatherStaticTriangles(vertices, indices, layerMask);
    };
}

}  // namespace engine
