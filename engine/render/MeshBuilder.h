// Composes flat-shaded low-poly meshes from primitives, each placed by a transform and coloured, so a
// vehicle, drone or soldier can be described as a list of parts in data.
#pragma once

#include <string>
#include <vector>

#include "engine/render/MeshData.h"

namespace engine::render {

// A heightmap for terrain: `width` x `depth` samples in metres, row-major, row 0 at the -z edge.
struct Heightmap {
    int width = 0, depth = 0;
    std::vector<float> heights;
    float At(int x, int z) const { return heights[static_cast<size_t>(z) * width + x]; }
};

class MeshBuilder {
public:
    // Where the next primitives go (mesh space) and their colour.
    void SetTransform(Vec3 position, Quat rotation = Identity(), Vec3 scale = Vec3(1));
    void SetColor(Vec4 color) { color_ = color; }

    // Primitives, centred on the origin of the current transform, sized in metres.
    void AddBox(Vec3 size);
    void AddSphere(float diameter, int segments = 10, int rings = 6);
    // The sphere's upper half, from its equator (left open) to its pole in `rings` bands.
    void AddDome(float diameter, int segments = 10, int rings = 3);
    // Axis along y; `size.y` is the full height, `size.x`/`size.z` the diameters.
    void AddCylinder(Vec3 size, int segments = 10);
    void AddCone(Vec3 size, int segments = 10);
    void AddCapsule(float diameter, float height, int segments = 10);
    // A flat quad in the xz plane, facing +y.
    void AddPlane(Vec2 size);
    // A grid of cells `cellSize` metres wide, centred on the origin, heights from the map.
    void AddTerrain(const Heightmap& map, float cellSize);
    // A part by shape name ("box", "sphere", "cylinder", "cone", "capsule", "plane"); false for an
    // unknown name.
    bool AddShape(const std::string& shape, Vec3 size, int segments = 10);

    void AddTriangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua = Vec2(0), Vec2 ub = Vec2(0), Vec2 uc = Vec2(0));
    void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);  // a-b-c-d in order around the face

    const MeshData& Data() const { return data_; }
    MeshData Take();

private:
    Vec3 Point(Vec3 local) const;
    void AddRevolved(const std::vector<Vec2>& profile, Vec3 scale, int segments);
    MeshData data_;
    Mat4 transform_{1};
    Vec4 color_{1};
};

}  // namespace engine::render
