// A navigation system for tests that gathers its level from a triangle list instead of the physics world.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/nav/NavSystem.h"
#include "engine/scene/Runtime.h"
#include "tests/nav/NavTestGeometry.h"

namespace navtest {

// Adds to `rt` a navigation system that reads `level` (which must outlive it) whenever it bakes.
inline engine::NavSystem* AddLevelNav(engine::Runtime& rt, const Triangles& level) {
    auto system = std::make_unique<engine::NavSystem>(
        rt, [&level](engine::Runtime&, std::vector<engine::Vec3>& v, std::vector<int>& i) {
            v = level.vertices;
            i = level.indices;
        });
    engine::NavSystem* nav = system.get();
    rt.AddSystem(std::move(system));
    return nav;
}

}  // namespace navtest
