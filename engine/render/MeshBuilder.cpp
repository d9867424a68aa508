/*
 * Turns primitives into flat-shaded triangles gathered in one mesh. SetTransform and SetColor set
 * state that the shapes added afterwards use, so both have to come before the shape they are meant
 * for. Shape methods work out corners in local space, move them to mesh space through Point,
 * choose a winding that faces outward, and end in AddTriangle, the one place that writes vertices,
 * indices and bounds. The round shapes are profiles handed to AddRevolved. Take hands the gathered
 * mesh over and leaves the builder empty.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine::render {

// Scale acts first, then rotation, then translation, so a part is sized along its own axes before
// it is turned. The new transform replaces the old one rather than adding to it.
void MeshBuilder::SetTransform(Vec3 position, Quat rotation, Vec3 scale) {
    transform_ = glm::translate(Mat4(1), position) * glm::mat4_cast(rotation) * glm::scale(Mat4(1), scale);
}

Vec3 MeshBuilder::Point(Vec3 local) const {
    return Vec3(transform_ * Vec4(local, 1));
}

// Takes points already in mesh space; the current transform is not applied here. The normal comes
// from the order of the corners, so swapping two of them turns the face round.
void MeshBuilder::AddTriangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc) {
    Vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    // Returning before anything is written keeps vertices, indices and bounds in step, and avoids
    // dividing by a zero length below.
    if (len < 1e-12f) return;  // degenerate (the pole of a revolved shape)
    n /= len;
    auto base = static_cast<uint32_t>(data_.vertices.size());
    data_.vertices.push_back({a, n, color_, ua});
    data_.vertices.push_back({b, n, color_, ub});
    data_.vertices.push_back({c, n, color_, uc});
    data_.indices.insert(data_.indices.end(), {base, base + 1, base + 2});
    data_.bounds.Add(a);
    data_.bounds.Add(b);
    data_.bounds.Add(c);
}

// Splits along the a-c diagonal, so a and c are in both halves. Texture corners follow argument
// order: a caller that passes a, d, c, b to flip the face also swaps the texture corners of b and
// d.
void MeshBuilder::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    AddTriangle(a, b, c, {0, 0}, {1, 0}, {1, 1});
    AddTriangle(a, c, d, {0, 0}, {1, 1}, {0, 1});
}

namespace {
// Builds one face in mesh space so that it faces away from `center` (all our primitives are convex, and
// this keeps the winding right under mirroring transforms too).
struct Oriented {
    Vec3 center;
    // True when the normal points towards the centre. On a unit box at the origin, a +x triangle
    // has its centroid at x = 0.5; a normal of (-1, 0, 0) gives -0.5, so the caller reverses the
    // corners.
    bool Flip(Vec3 a, Vec3 b, Vec3 c) const {
        Vec3 n = glm::cross(b - a, c - a);
        return glm::dot(n, (a + b + c) / 3.0f - center) < 0;
    }
};
}  // namespace

void MeshBuilder::AddBox(Vec3 size) {
    Vec3 h = size * 0.5f;
    // The centre goes through the same transform as the corners, so the outward test also holds
    // for parts placed away from the mesh origin.
    Oriented o{Point(Vec3(0))};
    auto face = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        a = Point(a), b = Point(b), c = Point(c), d = Point(d);
        if (o.Flip(a, b, c))
            AddQuad(a, d, c, b);
        else
            AddQuad(a, b, c, d);
    };
    face({-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z});  // -z
    face({-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z});      // +z
    face({-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z});  // -x
    face({h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z});      // +x
    face({-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z});      // +y
    face({-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z});  // -y
}

// Revolves a (radius, height) profile, bottom to top, about the y axis.
void MeshBuilder::AddRevolved(const std::vector<Vec2>& profile, Vec3 scale, int segments) {
    // Fewer than three sides would enclose no volume; the upper bound limits the triangles a data
    // value can ask for.
    segments = std::clamp(segments, 3, 128);
    Oriented o{Point(Vec3(0))};
    auto at = [&](Vec2 p, int s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        return Point(Vec3(std::cos(a) * p.x * scale.x, p.y * scale.y, std::sin(a) * p.x * scale.z));
    };
    // Each pair of neighbouring profile points makes one band of quads. A cylinder of 10 segments
    // has three bands: 10 triangles for the bottom, 20 for the side and 10 for the top. A profile
    // of fewer than two points adds nothing.
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            Vec3 a = at(profile[i], s), b = at(profile[i], s + 1);
            Vec3 c = at(profile[i + 1], s + 1), d = at(profile[i + 1], s);
            // Faces on the axis collapse to triangles; AddTriangle drops the empty half, and the
            // orientation is judged on the half that remains.
            bool firstHalf = glm::length(glm::cross(b - a, c - a)) > 1e-12f;
            if (firstHalf ? o.Flip(a, b, c) : o.Flip(a, c, d))
                AddQuad(a, d, c, b);
            else
                AddQuad(a, b, c, d);
        }
    }
}

// The profile lies on a sphere of diameter 1 and is scaled afterwards. With 3 rings the angles are
// 0, 30, 60 and 90 degrees, giving radii 0.5, 0.433, 0.25 and 0.
void MeshBuilder::AddDome(float diameter, int segments, int rings) {
    rings = std::clamp(rings, 1, 32);
    std::vector<Vec2> profile;
    for (int i = 0; i <= rings; ++i) {
        float a = kPi / 2 * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({std::cos(a) * 0.5f, std::sin(a) * 0.5f});
    }
    // The cosine of a rounded quarter turn is not exactly 0. Without this the pole would keep a
    // tiny radius, and sliver triangles could pass the degenerate test.
    profile.back().x = 0;
    AddRevolved(profile, Vec3(diameter), segments);
}

void MeshBuilder::AddSphere(float diameter, int segments, int rings) {
    rings = std::clamp(rings, 2, 64);
    std::vector<Vec2> profile;
    for (int i = 0; i <= rings; ++i) {
        float a = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({std::cos(a) * 0.5f, std::sin(a) * 0.5f});
    }
    profile.front().x = profile.back().x = 0;
    AddRevolved(profile, Vec3(diameter), segments);
}

void MeshBuilder::AddCylinder(Vec3 size, int segments) {
    // The first and last points sit on the axis, which closes the ends with flat caps.
    AddRevolved({{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.5f}}, size, segments);
}

void MeshBuilder::AddCone(Vec3 size, int segments) {
    AddRevolved({{0, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}, size, segments);
}

void MeshBuilder::AddCapsule(float diameter, float height, int segments) {
    float r = diameter * 0.5f;
    // Half the length of the straight middle. Diameter 1 and height 3 give 1, so the ends reach
    // 1.5 either way. A height below the diameter gives 0, and the result is a sphere of that
    // diameter.
    float half = std::max(0.0f, height * 0.5f - r);
    std::vector<Vec2> profile;
    const int cap = 3;
    for (int i = 0; i <= cap; ++i) {
        float a = -kPi / 2 + kPi / 2 * static_cast<float>(i) / cap;
        profile.push_back({std::cos(a) * r, std::sin(a) * r - half});
    }
    // The upper cap starts with its own equator point; the band between the two equators is the
    // straight side. When they coincide, that band has no area and is dropped.
    for (int i = 0; i <= cap; ++i) {
        float a = kPi / 2 * static_cast<float>(i) / cap;
        profile.push_back({std::cos(a) * r, std::sin(a) * r + half});
    }
    profile.front().x = profile.back().x = 0;
    AddRevolved(profile, Vec3(1), segments);
}

void MeshBuilder::AddPlane(Vec2 size) {
    Vec2 h = size * 0.5f;
    Vec3 a = Point({-h.x, 0, -h.y}), b = Point({-h.x, 0, h.y}), c = Point({h.x, 0, h.y}),
         d = Point({h.x, 0, -h.y});
    // The plane's front is +y: flip when the transform turned it over.
    Vec3 up = Point({0, 1, 0}) - Point({0, 0, 0});
    if (glm::dot(glm::cross(b - a, c - a), up) < 0)
        AddQuad(a, d, c, b);
    else
        AddQuad(a, b, c, d);
}

void MeshBuilder::AddTerrain(const Heightmap& map, float cellSize) {
    // At least two samples each way are needed for one cell, and the texture coordinates divide by
    // the count minus one. The size test keeps At within the heights. A map that fails adds
    // nothing.
    if (map.width < 2 || map.depth < 2 || map.heights.size() < static_cast<size_t>(map.width) * map.depth)
        return;
    // Centres the grid in x and z only; heights are used as they are. Five samples 2 m apart run
    // from -4 to 4.
    Vec2 origin(-(map.width - 1) * cellSize * 0.5f, -(map.depth - 1) * cellSize * 0.5f);
    auto p = [&](int x, int z) {
        return Point({origin.x + x * cellSize, map.At(x, z), origin.y + z * cellSize});
    };
    Vec3 up = Point({0, 1, 0}) - Point({0, 0, 0});
    for (int z = 0; z + 1 < map.depth; ++z)
        for (int x = 0; x + 1 < map.width; ++x) {
            Vec3 a = p(x, z), b = p(x, z + 1), c = p(x + 1, z + 1), d = p(x + 1, z);
            // Coordinates run from 0 to 1 across the whole map rather than per cell, which is why
            // the cells use AddTriangle instead of AddQuad.
            auto uv = [&](int ix, int iz) {
                return Vec2(static_cast<float>(ix) / (map.width - 1),
                            static_cast<float>(iz) / (map.depth - 1));
            };
            // A height field has no overhangs, so testing the first half settles the winding of
            // both.
            bool flip = glm::dot(glm::cross(b - a, c - a), up) < 0;
            if (flip) {
                AddTriangle(a, c, b, uv(x, z), uv(x + 1, z + 1), uv(x, z + 1));
                AddTriangle(a, d, c, uv(x, z), uv(x + 1, z), uv(x + 1, z + 1));
            } else {
                AddTriangle(a, b, c, uv(x, z), uv(x, z + 1), uv(x + 1, z + 1));
                AddTriangle(a, c, d, uv(x, z), uv(x + 1, z + 1), uv(x + 1, z));
            }
        }
}

bool MeshBuilder::AddShape(const std::string& shape, Vec3 size, int segments) {
    if (shape == "box")
        AddBox(size);
    else if (shape == "sphere") {
        // An ellipsoid: a unit sphere stretched by the size.
        Mat4 saved = transform_;
        // Multiplying on the right stretches the sphere along its own axes, before the part's
        // rotation. The saved transform is put back so the next shape is not stretched too.
        transform_ = transform_ * glm::scale(Mat4(1), size);
        AddSphere(1.0f, segments, std::max(2, segments / 2 + 1));
        transform_ = saved;
    } else if (shape == "dome") {
        // The upper half of that ellipsoid, open at its base: a hill whose lower half would lie
        // underground.
        Mat4 saved = transform_;
        transform_ = transform_ * glm::scale(Mat4(1), size);
        // Half the sphere's ring count, rounded: 10 segments give a sphere 6 rings and a dome 3.
        AddDome(1.0f, segments, std::max(1, (segments / 2 + 2) / 2));
        transform_ = saved;
    } else if (shape == "cylinder")
        AddCylinder(size, segments);
    else if (shape == "cone")
        AddCone(size, segments);
    else if (shape == "capsule") {
        Mat4 saved = transform_;
        // AddCapsule takes one diameter, so z is stretched by the ratio: x = 1 and z = 2 give 2. A
        // zero x falls back to 1 instead of dividing by it.
        float sx = size.x > 0 ? size.z / size.x : 1;
        transform_ = transform_ * glm::scale(Mat4(1), Vec3(1, 1, sx));
        AddCapsule(size.x, size.y, segments);
        transform_ = saved;
    } else if (shape == "plane")
        AddPlane({size.x, size.z});
    else
        return false;
    return true;
}

MeshData MeshBuilder::Take() {
    MeshData out = std::move(data_);
    // Moving empties the vectors but only copies the bounds, which would otherwise carry over into
    // the next mesh. Transform and colour stay as set.
    data_ = MeshData{};
    return out;
}

}  // namespace engine::render
