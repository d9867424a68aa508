// The scene's state as JSON, for --dump and for tests: every object with its name, tag, layer, active flag,
// world position and Euler angles, and each component's reflected fields.
#pragma once

#include "engine/scene/Reflection.h"

namespace engine {

class Scene;
class SceneObject;

Json DumpObject(const SceneObject& object);
Json DumpScene(const Scene& scene);

}  // namespace engine
