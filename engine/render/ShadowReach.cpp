/*
 * Sorts bounding spheres by whether the sun's shadows matter to them. Casters are tested against
 * the view's planes, swept along the sunlight; receivers are tested against a coarse grid over the
 * shadow map's square that keeps the smallest light-space depth per cell. Every AddCaster must
 * come before the first Receives, since a later caster can turn a false answer true.
 */
#include "engine/render/ShadowReach.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::render {

Frustum::Frustum(const Mat4& m) {
    // Transposed so that t[i] is row i of the matrix; the sums and differences give planes whose
    // positive side is inside.
    Mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (Vec4& p : planes)
        p /= glm::length(Vec3(p));
}

bool Frustum::Sees(Vec3 c, float r) const {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

bool Frustum::SeesSwept(Vec3 from, Vec3 to, float r) const {
    // Distance to a plane is linear along the sweep, so both ends must lie behind the same plane
    // to rule it out.
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), from) + p.w < -r && glm::dot(Vec3(p), to) + p.w < -r) return false;
    return true;
}

ShadowReach::ShadowReach(const Mat4& lightView, Vec3 centre, float halfSize, float margin)
    : lightView_(lightView),
      centre_(centre),
      halfSize_(halfSize),
      margin_(margin),
      cellSize_(2 * halfSize / kCells),
      nearest_(static_cast<size_t>(kCells) * kCells, std::numeric_limits<float>::max()) {}

bool ShadowReach::ShadowMeetsView(const Frustum& view, Vec3 sunDir, float lowest, Vec3 centre, float radius) {
    // A sun at or above the horizon's level sends shadows nowhere in particular: keep the caster.
    if (sunDir.y > -1e-3f) return true;
    // Every point of the sphere has passed `lowest` by the time its top has.
    float along = std::max(0.0f, (centre.y + radius - lowest) / -sunDir.y);
    return view.SeesSwept(centre, centre + sunDir * along, radius);
}

bool ShadowReach::CellRange(Vec3 p, float r, int& x0, int& y0, int& x1, int& y1) const {
    const float left = centre_.x - halfSize_, bottom = centre_.y - halfSize_;
    const float fx0 = (p.x - r - left) / cellSize_, fx1 = (p.x + r - left) / cellSize_;
    const float fy0 = (p.y - r - bottom) / cellSize_, fy1 = (p.y + r - bottom) / cellSize_;
    // The outputs stay unset on false, so callers must return first.
    if (fx1 < 0 || fy1 < 0 || fx0 >= kCells || fy0 >= kCells) return false;
    // Clamped before the conversion, so a mesh of any size stays within int.
    const float last = static_cast<float>(kCells - 1);
    x0 = static_cast<int>(std::max(0.0f, std::floor(fx0)));
    y0 = static_cast<int>(std::max(0.0f, std::floor(fy0)));
    x1 = static_cast<int>(std::min(last, std::floor(fx1)));
    y1 = static_cast<int>(std::min(last, std::floor(fy1)));
    return true;
}

void ShadowReach::AddCaster(Vec3 centre, float radius) {
    Vec3 p = Vec3(lightView_ * Vec4(centre, 1));
    int x0, y0, x1, y1;
    if (!CellRange(p, radius + margin_, x0, y0, x1, y1)) return;
    // Depth grows away from the sun, so this is the sphere's most sunward point.
    const float nearest = p.z - radius;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float& n = nearest_[static_cast<size_t>(y) * kCells + x];
            n = std::min(n, nearest);
        }
}

bool ShadowReach::Receives(Vec3 centre, float radius) const {
    Vec3 p = Vec3(lightView_ * Vec4(centre, 1));
    int x0, y0, x1, y1;
    if (!CellRange(p, radius, x0, y0, x1, y1)) return false;
    const float farthest = p.z + radius;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (nearest_[static_cast<size_t>(y) * kCells + x] < farthest) return true;
    return false;
}

}  // namespace engine::render
