// The navigation meshes shipped with the content. Every scene with soldiers has its mesh baked ahead of
// time into a file beside its scene file ("scenes/freeplay-1.navmesh"), stamped with the key of the
// geometry and settings it was baked from, so no player waits for a bake; a scene edited since is baked
// when it loads, as before, until the meshes are baked again.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/scene/Reflection.h"

namespace app {

// Loads each scene that has a shipped mesh, headless, and names every mesh file whose stamp no longer
// fits its scene, that is damaged, or that no scene file stands beside.
std::vector<engine::ContentError> CheckShippedNavigation(const std::string& contentDir);

// Loads every scene headless and writes the mesh of each one that has one when it loads beside its scene
// file; removes the file of a scene that no longer needs one. Says what it did on `out`; false when a
// scene did not load or a file could not be written.
bool BakeShippedNavigation(const std::string& contentDir, std::ostream& out);

}  // namespace app
