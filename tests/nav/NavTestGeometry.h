// Level geometry for navigation tests, built as plain triangle lists.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace navtest {

using engine::Vec3;

struct Triangles {
    std::vector<Vec3> vertices;
    std::vector<int> indices;

    // A horizontal rectangle at height y from (x0, z0) to (x1, z1), facing up unless `flipped`.
    Triangles& Floor(float x0, float z0, float x1, float z1, float y = 0, bool flipped = false) {
        const int b = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}});
        if (flipped)
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        else
            indices.insert(indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
        return *this;
    }

    // A closed box from `lo` to `hi`, wound so every face's normal points out of the box.
    Triangles& Box(Vec3 lo, Vec3 hi) {
        const int b = static_cast<int>(vertices.size());
        for (int i = 0; i < 8; ++i)
            vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& f : faces)
            indices.insert(indices.end(), {b + f[0], b + f[2], b + f[1], b + f[0], b + f[3], b + f[2]});
        return *this;
    }
};

// True when the segment a-b passes through the rectangle [lo, hi] of the ground plane (x, z).
inline bool SegmentCrossesRect(Vec3 a, Vec3 b, float loX, float loZ, float hiX, float hiZ) {
    float t0 = 0, t1 = 1;
    const float start[2] = {a.x, a.z}, delta[2] = {b.x - a.x, b.z - a.z};
    const float lo[2] = {loX, loZ}, hi[2] = {hiX, hiZ};
    for (int axis = 0; axis < 2; ++axis) {
        if (delta[axis] == 0) {
            if (start[axis] <= lo[axis] || start[axis] >= hi[axis]) return false;
            continue;
        }
        float u0 = (lo[axis] - start[axis]) / delta[axis], u1 = (hi[axis] - start[axis]) / delta[axis];
        if (u0 > u1) std::swap(u0, u1);
        t0 = std::max(t0, u0);
        t1 = std::min(t1, u1);
        if (t0 >= t1) return false;
    }
    return true;
}

}  // namespace navtest
