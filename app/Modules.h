// Puts the engine modules and the game's components into a runtime.
#pragma once

#include <string>

namespace engine {
class Runtime;
class TypeRegistry;
}  // namespace engine

namespace app {

struct ModuleOptions {
    bool headless = true;
    std::string inputFile;
    std::string dataDir;
    bool gles = false;  // an OpenGL ES 3.0 context instead of desktop OpenGL 3.3
    // False: a scene whose navigation mesh is neither shipped nor kept gets none instead of a bake (the
    // content check only compares the shipped meshes' stamps).
    bool bakeNavigation = true;
};

void RegisterAllComponents(engine::TypeRegistry& types);
// Adds the systems in frame order; false (with the reason logged) when a module could not start.
bool InstallModules(engine::Runtime& runtime, const ModuleOptions& options);
// Asks the renderer for a PNG of the next frame; false when nothing renders (headless).
bool RequestScreenshot(engine::Runtime& runtime, const std::string& file);

}  // namespace app
