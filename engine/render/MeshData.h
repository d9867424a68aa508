// Triangles ready for the GPU: flat-shaded (each face has its own vertices and normal), vertex colours
// and texture coordinates, in the mesh's own space (metres).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine::render {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec4 color{1};
    Vec2 uv{0};
};

struct Bounds {
    Vec3 min{0};
    Vec3 max{0};
    bool empty = true;
    void Add(Vec3 p) {
        if (empty) {
            min = max = p;
            empty = false;
        } else {
            min = glm::min(min, p);
            max = glm::max(max, p);
        }
    }
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle; outward faces wind clockwise seen from outside
    Bounds bounds;
    uint64_t version = 1;  // bump after editing so the GPU copy is refreshed

    size_t TriangleCount() const { return indices.size() / 3; }
};

}  // namespace engine::render
