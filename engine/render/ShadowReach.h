// Where the sun's shadows can fall in a frame: which casters the shadow map needs (those whose shadow
// can reach what the camera sees) and which meshes need to look the map up (those some caster stands
// between and the sun). Both answers are conservative: a caster or a lookup is only dropped where it
// could not change a pixel.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine::render {

// Frustum planes from a view-projection matrix, for sphere culling.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& viewProj);
    bool Sees(Vec3 centre, float radius) const;
    // Whether the sphere swept from `from` to `to` may meet the frustum.
    bool SeesSwept(Vec3 from, Vec3 to, float radius) const;
};

class ShadowReach {
public:
    // The shadow map's square in the sun's view: `lightView` turns the world into it, `centre` is the
    // square's middle there and `halfSize` half its side, in metres; `margin` widens every caster's
    // footprint for the lookups' filter spread.
    ShadowReach(const Mat4& lightView, Vec3 centre, float halfSize, float margin);

    // A caster's shadow goes down along the sun until it passes `lowest`, the lowest world height of
    // anything the camera sees; the map needs the caster if that shadow may meet the view.
    static bool ShadowMeetsView(const Frustum& view, Vec3 sunDir, float lowest, Vec3 centre, float radius);

    void AddCaster(Vec3 centre, float radius);
    // Whether some caster added so far lies sunward of part of the bounds and overlaps them seen from
    // the sun.
    bool Receives(Vec3 centre, float radius) const;

private:
    static constexpr int kCells = 32;  // per side of the map's square
    bool CellRange(Vec3 lightPos, float radius, int& x0, int& y0, int& x1, int& y1) const;

    Mat4 lightView_;
    Vec3 centre_;
    float halfSize_, margin_, cellSize_;
    // Per cell, the depth from the sun of the nearest caster reaching into it.
    std::vector<float> nearest_;
};

}  // namespace engine::render
