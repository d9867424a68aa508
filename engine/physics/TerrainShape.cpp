/*
 * Samples the height field by turning the world point into grid coordinates, blending the three
 * corners of the triangle under it, and taking the result back to world space.
 */
#include "engine/physics/TerrainShape.h"

#include <cmath>

#include "engine/scene/SceneObject.h"

namespace engine {

float TerrainShape::HeightAt(Vec3 worldPoint) const {
    const SceneObject& o = Object();
    if (samplesX < 2 || samplesZ < 2 || !(size.x > 0) || !(size.z > 0)) return o.Position().y;
    Vec3 scale = o.LossyScale();
    Vec3 local = o.WorldToLocal(worldPoint) - center;
    float fx = local.x / size.x * float(samplesX - 1);
    float fz = local.z / size.z * float(samplesZ - 1);
    // Written as negated tests so that NaN coordinates also count as outside.
    if (!(fx >= 0) || !(fz >= 0) || fx > float(samplesX - 1) || fz > float(samplesZ - 1))
        return o.Position().y;
    // Keeps the far edge in the last cell: with 3 samples, fx = 2 gives x0 = 1 and tx = 1, so x0 +
    // 1 stays on the grid.
    int x0 = std::min(int(fx), samplesX - 2), z0 = std::min(int(fz), samplesZ - 2);
    float tx = fx - float(x0), tz = fz - float(z0);
    auto h = [this](int x, int z) {
        size_t i = size_t(z) * size_t(samplesX) + size_t(x);
        float v = i < heights.size() ? heights[i] : 0.0f;
        return std::isfinite(v) ? v * size.y : 0.0f;
    };
    // The same two triangles per cell as the collision grid.
    float y;
    if (tx + tz <= 1)
        y = h(x0, z0) + (h(x0 + 1, z0) - h(x0, z0)) * tx + (h(x0, z0 + 1) - h(x0, z0)) * tz;
    else
        y = h(x0 + 1, z0 + 1) + (h(x0, z0 + 1) - h(x0 + 1, z0 + 1)) * (1 - tx) +
            (h(x0 + 1, z0) - h(x0 + 1, z0 + 1)) * (1 - tz);
    (void)scale;
    return o.LocalToWorld(Vec3(local.x, y, local.z) + center).y;
}

}  // namespace engine
