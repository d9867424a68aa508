// Shape components in Bullet terms, and their triangles for navigation baking.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/CapsuleShape.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/ConvexMeshShape.h"
#include "engine/physics/MeshShape.h"
#include "engine/physics/SphereShape.h"
#include "engine/physics/TerrainShape.h"
#include "engine/physics/detail/BulletState.h"
#include "engine/scene/SceneObject.h"

namespace engine::physics::detail {
namespace {

// Floor, after scaling, for box half extents and for sphere and capsule radii, so that a zero size
// or scale still gives a shape some thickness.
constexpr float kMinSize = 1e-3f;

// Drops the sign of a mirroring scale, which makes no difference to shapes that are symmetric
// about their centre. Convex points, meshes and terrain triangles use the signed scale instead.
Vec3 AbsScale(Vec3 s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

float MaxOf(Vec3 s) {
    return std::max({s.x, s.y, s.z});
}

// Capsule sizes in world units: radius across the long axis, the cylinder part along it.
void CapsuleSize(float radius, float height, int axis, Vec3 scale, float& r, float& cylinder) {
    Vec3 s = AbsScale(scale);
    float along = axis == 0 ? s.x : axis == 2 ? s.z : s.y;
    // The larger of the two cross scales wins, because a capsule has a single radius and cannot
    // become elliptical.
    float across = axis == 0 ? std::max(s.y, s.z) : axis == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z);
    r = std::max(kMinSize, radius * across);
    // The authored height includes both caps, so they are taken off here. Radius 0.5 and height 2
    // on Y with scale (1, 2, 1) give r = 0.5 and cylinder = 4 - 1 = 3. A height below the diameter
    // gives 0, which is a plain sphere.
    cylinder = std::max(0.0f, height * along - 2 * r);
}

// Bullet has one capsule class per long axis, the unsuffixed one being Y. Its height argument is
// the distance between the cap centres, which is what CapsuleSize returns.
void MakeCapsule(BuiltShape& out, float r, float cylinder, int axis) {
    if (axis == 0)
        out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
    else if (axis == 2)
        out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    else
        out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
}

// Samples are stored row by row with x running fastest. A missing or non-finite sample counts as
// height 0. The result includes size.y but not the object's scale, which both callers apply
// themselves.
float TerrainHeight(const TerrainShape& t, int x, int z) {
    size_t i = size_t(z) * size_t(t.samplesX) + size_t(x);
    float h = i < t.heights.size() ? t.heights[i] : 0.0f;
    return std::isfinite(h) ? h * t.size.y : 0.0f;
}

// Calls fn(a, b, c) with the corners of every triangle whose indices all name a vertex; bad ones are skipped.
template <class F>
void ForEachMeshTriangle(const MeshShape& mesh, F&& fn) {
    const auto& v = mesh.vertices;
    // The bound leaves out an incomplete triple at the end: 7 indices give two triangles.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        int a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || size_t(a) >= v.size() || size_t(b) >= v.size() ||
            size_t(c) >= v.size())
            continue;
        fn(v[size_t(a)], v[size_t(b)], v[size_t(c)]);
    }
}

// Two samples per side are the minimum because the callers divide by samples - 1. The product is
// taken in size_t so that large counts cannot overflow int; 8192 x 8192 is exactly the limit and
// still passes. A NaN size fails the comparisons.
bool TerrainValid(const TerrainShape& t) {
    return t.samplesX >= 2 && t.samplesZ >= 2 && t.size.x > 0 && t.size.z > 0 &&
           size_t(t.samplesX) * size_t(t.samplesZ) <= 64u * 1024u * 1024u;
}

// Points whose hull approximates a convex shape, in the shape's frame (world scale).
std::vector<Vec3> HullPoints(const Shape& shape, Vec3 scale) {
    std::vector<Vec3> pts;
    // Places 7 rings of 12 points on a sphere with its poles on Y, then moves the two halves apart
    // along the axis to form a capsule. The points lie on the surface, so the flat-sided hull
    // stays within the true shape.
    auto sphere = [&pts](Vec3 c, float r, int axis, float halfCylinder) {
        const int rings = 6, segments = 12;
        for (int i = 0; i <= rings; ++i) {
            float phi = kPi * float(i) / float(rings);
            for (int j = 0; j < segments; ++j) {
                float th = 2 * kPi * float(j) / float(segments);
                Vec3 d(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
                Vec3 off(0);
                off[axis] = d.y >= 0 ? halfCylinder : -halfCylinder;
                Vec3 v = d * r;
                // Swapping components turns the poles from Y to the wanted axis. With axis 0, r =
                // 1 and halfCylinder = 2, the pole (0, 1, 0) becomes (1, 0, 0) and ends up at x =
                // 3.
                if (axis != 1) std::swap(v[axis], v[1]);
                pts.push_back(c + v + off);
            }
        }
    };
    if (auto* b = dynamic_cast<const BoxShape*>(&shape)) {
        Vec3 h = glm::max(Vec3(kMinSize), AbsScale(b->size * scale) * 0.5f);
        // The three low bits of i choose the signs of x, y and z: i = 5 gives (+x, -y, +z).
        for (int i = 0; i < 8; ++i)
            pts.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    } else if (auto* s = dynamic_cast<const SphereShape*>(&shape)) {
        sphere(Vec3(0), std::max(kMinSize, s->radius * MaxOf(AbsScale(scale))), 1, 0);
    } else if (auto* m = dynamic_cast<const CharacterMover*>(&shape)) {
        float r, cyl;
        CapsuleSize(m->radius, m->height, 1, scale, r, cyl);
        sphere(Vec3(0), r, 1, cyl * 0.5f);
    } else if (auto* c = dynamic_cast<const CapsuleShape*>(&shape)) {
        float r, cyl;
        // A direction outside 0 to 2 is pulled to the nearest axis, so 7 is treated as Z.
        int axis = Clamp(c->direction, 0, 2);
        CapsuleSize(c->radius, c->height, axis, scale, r, cyl);
        sphere(Vec3(0), r, axis, cyl * 0.5f);
    } else if (auto* h = dynamic_cast<const ConvexMeshShape*>(&shape)) {
        for (Vec3 p : h->points)
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) pts.push_back(p * scale);
    }
    return pts;
}

}  // namespace

// Scale is built into the dimensions or points, except for terrain, which uses Bullet's local
// scaling. An unrecognised type or rejected data returns with shape left unset, so callers must
// check it.
BuiltShape BuildShape(const Shape& shape, Vec3 scale) {
    BuiltShape out;
    Vec3 s = AbsScale(scale);
    if (auto* b = dynamic_cast<const BoxShape*>(&shape)) {
        // BoxShape holds full sizes while Bullet wants half extents: size (2, 1, 4) at scale (1,
        // 1, 0.5) gives (1, 0.5, 1).
        Vec3 h = glm::max(Vec3(kMinSize), AbsScale(b->size) * s * 0.5f);
        auto box = std::make_unique<btBoxShape>(ToBt(h));
        // Bullet rounds a box's edges by its margin; a small one keeps sphere overlaps within a centimetre
        // of the true corners while leaving box-box contacts (exact in Bullet) alone.
        box->setMargin(std::min(btScalar(0.01), btScalar(std::min({h.x, h.y, h.z}) * 0.5f)));
        out.shape = std::move(box);
    } else if (auto* sp = dynamic_cast<const SphereShape*>(&shape)) {
        // A sphere cannot stretch, so the largest scale applies: radius 0.5 at scale (1, 2, 3)
        // becomes 1.5.
        out.shape = std::make_unique<btSphereShape>(std::max(kMinSize, sp->radius * MaxOf(s)));
    } else if (auto* m = dynamic_cast<const CharacterMover*>(&shape)) {
        float r, cyl;
        CapsuleSize(m->radius, m->height, 1, scale, r, cyl);
        MakeCapsule(out, r, cyl, 1);
    } else if (auto* c = dynamic_cast<const CapsuleShape*>(&shape)) {
        float r, cyl;
        int axis = Clamp(c->direction, 0, 2);
        CapsuleSize(c->radius, c->height, axis, scale, r, cyl);
        MakeCapsule(out, r, cyl, axis);
    } else if (auto* h = dynamic_cast<const ConvexMeshShape*>(&shape)) {
        std::vector<Vec3> pts = HullPoints(shape, scale);
        // A solid needs at least four corners. Non-finite points have already been dropped, so the
        // count covers usable ones only.
        if (pts.size() < 4) {
            log::Warning("convex shape on \"" + shape.Object().Name() +
                         "\" has fewer than 4 points; ignored");
            return out;
        }
        auto hull = std::make_unique<btConvexHullShape>();
        for (Vec3 p : pts)
            hull->addPoint(ToBt(p), false);
        // Needed because addPoint was told not to update the bounds for every point.
        hull->recalcLocalAabb();
        // Discards points that are not corners of the hull, which leaves the bounds just computed
        // valid.
        hull->optimizeConvexHull();
        out.shape = std::move(hull);
        (void)h;
    } else if (auto* me = dynamic_cast<const MeshShape*>(&shape)) {
        auto mesh = std::make_unique<btTriangleMesh>();
        ForEachMeshTriangle(*me, [&](Vec3 a, Vec3 b, Vec3 c) {
            mesh->addTriangle(ToBt(a * scale), ToBt(b * scale), ToBt(c * scale));
        });
        if (mesh->getNumTriangles() == 0) {
            log::Warning("mesh shape on \"" + shape.Object().Name() + "\" has no triangles; ignored");
            return out;
        }
        // The constructor builds its tree from the triangles, so the mesh must be filled first.
        // Bullet keeps only a pointer to it, which is why out.mesh takes ownership and must live
        // as long as the shape.
        out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        out.mesh = std::move(mesh);
        out.concave = true;
    } else if (auto* t = dynamic_cast<const TerrainShape*>(&shape)) {
        if (!TerrainValid(*t)) {
            log::Warning("terrain shape on \"" + shape.Object().Name() +
                         "\" needs at least 2 x 2 samples and a positive size; ignored");
            return out;
        }
        // Bullet reads this buffer in place instead of copying it, so it gets its full size before
        // the field is made and must not be reallocated while the shape exists.
        out.heights.resize(size_t(t->samplesX) * size_t(t->samplesZ));
        float lo = 1e30f, hi = -1e30f;
        for (int z = 0; z < t->samplesZ; ++z)
            for (int x = 0; x < t->samplesX; ++x) {
                float h = TerrainHeight(*t, x, z);
                out.heights[size_t(z) * size_t(t->samplesX) + size_t(x)] = h;
                lo = std::min(lo, h);
                hi = std::max(hi, h);
            }
        // Flat ground gets a thin height range so its bounds are not empty: all zeros become 0 to
        // 0.0001.
        if (hi - lo < 1e-4f) hi = lo + 1e-4f;
        auto field = std::make_unique<btHeightfieldTerrainShape>(t->samplesX, t->samplesZ, out.heights.data(),
                                                                 btScalar(lo), btScalar(hi), 1, false);
        // Bullet spaces samples one unit apart, so this stretches them to the authored size: 100
        // units over 101 samples is 1 per cell. Y stays 1 because the stored heights already
        // include size.y.
        Vec3 cell(t->size.x / float(t->samplesX - 1), 1, t->size.z / float(t->samplesZ - 1));
        field->setLocalScaling(ToBt(cell * s));
        // Bullet centres a height field on its bounds; ours starts at the object's origin.
        out.inner.setOrigin(ToBt(Vec3(t->size.x * 0.5f, (lo + hi) * 0.5f, t->size.z * 0.5f) * s));
        out.shape = std::move(field);
        out.concave = true;
    }
    return out;
}

// Appends world-space triangles without clearing the vectors, so several shapes can share them;
// base shifts each shape's indices past the vertices already there. Terrain points start at the
// object's origin, so shapeWorld must not include the centring offset BuildShape puts in inner.
void AppendTriangles(const Shape& shape, const btTransform& shapeWorld, Vec3 scale,
                     std::vector<Vec3>& vertices, std::vector<int>& indices) {
    auto world = [&shapeWorld](Vec3 p) { return FromBt(shapeWorld * ToBt(p)); };
    if (auto* me = dynamic_cast<const MeshShape*>(&shape)) {
        // Authored meshes keep their own winding.
        ForEachMeshTriangle(*me, [&](Vec3 a, Vec3 b, Vec3 c) {
            int base = int(vertices.size());
            vertices.push_back(world(a * scale));
            vertices.push_back(world(b * scale));
            vertices.push_back(world(c * scale));
            indices.insert(indices.end(), {base, base + 1, base + 2});
        });
        return;
    }
    if (auto* t = dynamic_cast<const TerrainShape*>(&shape)) {
        if (!TerrainValid(*t)) return;
        int base = int(vertices.size());
        for (int z = 0; z < t->samplesZ; ++z)
            for (int x = 0; x < t->samplesX; ++x) {
                Vec3 p(t->size.x * float(x) / float(t->samplesX - 1), TerrainHeight(*t, x, z),
                       t->size.z * float(z) / float(t->samplesZ - 1));
                vertices.push_back(world(p * scale));
            }
        // Matches the order in which the vertices were pushed: with base 0 and samplesX 4, at(1,
        // 2) is 9.
        auto at = [&](int x, int z) { return base + z * t->samplesX + x; };
        // Each cell becomes two triangles, wound to face up under a positive scale. A 3 x 3 grid
        // has 4 cells and so 8 triangles.
        for (int z = 0; z + 1 < t->samplesZ; ++z)
            for (int x = 0; x + 1 < t->samplesX; ++x)
                indices.insert(indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z), at(x + 1, z),
                                               at(x, z + 1), at(x + 1, z + 1)});
        return;
    }
    std::vector<Vec3> pts = HullPoints(shape, scale);
    if (pts.size() < 4) return;
    std::vector<btScalar> coords;
    for (Vec3 p : pts)
        coords.insert(coords.end(), {btScalar(p.x), btScalar(p.y), btScalar(p.z)});
    btConvexHullComputer hull;
    if (hull.compute(coords.data(), sizeof(btScalar) * 3, int(pts.size()), 0, 0) < 0) return;
    // The average of the corners lies inside a solid convex hull, which makes it a reference for
    // telling outward from inward below.
    Vec3 centroid(0);
    for (int i = 0; i < hull.vertices.size(); ++i)
        centroid += FromBt(hull.vertices[i]);
    centroid /= float(std::max(1, hull.vertices.size()));
    int base = int(vertices.size());
    for (int i = 0; i < hull.vertices.size(); ++i)
        vertices.push_back(world(FromBt(hull.vertices[i])));
    // Bullet gives one starting edge per face, and following the next-edge links walks round its
    // corners. The length cap ends the walk even if the links never return to the start.
    for (int f = 0; f < hull.faces.size(); ++f) {
        std::vector<int> loop;
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* e = first;
        do {
            loop.push_back(e->getSourceVertex());
            e = e->getNextEdgeOfFace();
        } while (e != first && loop.size() < 1024);
        // Splits the face into a fan around its first corner: loop 7, 2, 5, 9 gives (7, 2, 5) and
        // (7, 5, 9).
        for (size_t i = 1; i + 1 < loop.size(); ++i) {
            int a = loop[0], b = loop[i], c = loop[i + 1];
            Vec3 pa = FromBt(hull.vertices[a]), pb = FromBt(hull.vertices[b]), pc = FromBt(hull.vertices[c]);
            // Wind every triangle so its normal faces away from the hull's inside.
            if (glm::dot(glm::cross(pb - pa, pc - pa), pa - centroid) < 0) std::swap(b, c);
            indices.insert(indices.end(), {base + a, base + b, base + c});
        }
    }
}

}  // namespace engine::physics::detail
