#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestUtil.h"

#include "engine/core/Log.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshView.h"

using namespace engine;
using namespace engine::render;

namespace {

// Every face of a convex part must point away from its centre, or the renderer culls the outside and
// the player sees the model inside out.
int InwardFaces(const MeshData& m, Vec3 centre) {
    int bad = 0;
    // Indices are read in threes, one triangle at a time, so their number has to be a multiple of
    // 3.
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const MeshVertex& a = m.vertices[m.indices[i]];
        const MeshVertex& b = m.vertices[m.indices[i + 1]];
        const MeshVertex& c = m.vertices[m.indices[i + 2]];
        // The cross product follows the vertex order, so swapping two vertices flips its sign. Its
        // length does not matter, as only signs are used below.
        Vec3 winding = glm::cross(b.position - a.position, c.position - a.position);
        Vec3 mid = (a.position + b.position + c.position) / 3.0f;
        // Two separate faults count as one bad face: a winding that points at the centre, or a
        // stored normal that disagrees with the winding. A triangle without area has a zero cross
        // product and counts as bad too.
        if (glm::dot(winding, mid - centre) <= 0 || glm::dot(a.normal, winding) <= 0) ++bad;
    }
    return bad;
}

}  // namespace

TEST(MeshBuilder, PrimitivesHaveTheirSizeAndFaceOutward) {
    struct Case {
        const char* shape;
        Vec3 size;
        size_t triangles;  // at 8 segments
        float height = 0;  // when not the size's
    } cases[] = {
        {"box", {2, 1, 4}, 12},
        {"cylinder", {1, 3, 1}, 8 * 4},            // bottom cap, side as two per quad, top cap
        {"cone", {2, 1, 2}, 8 * 2},                // cap and side
        {"sphere", {1, 1, 1}, 3 * 8 * 2 + 2 * 8},  // 5 bands: 3 of quads, the two at the poles of triangles
        {"dome", {3, 2, 3}, 2 * 8 * 2 + 8, 1},     // the upper half in 3 bands, open at the base
        {"capsule", {1, 3, 1}, 0},
        {"plane", {4, 0, 2}, 2},
    };
    for (const Case& c : cases) {
        MeshBuilder b;
        b.SetTransform({5, 0, 0}, QuatFromEuler({0, 30, 0}));
        ASSERT_TRUE(b.AddShape(c.shape, c.size, 8)) << c.shape;
        const MeshData& m = b.Data();
        if (c.triangles) {
            EXPECT_EQ(m.TriangleCount(), c.triangles) << c.shape;
        }
        EXPECT_EQ(m.vertices.size(), m.TriangleCount() * 3)
            << c.shape << ": flat shading gives each face its own vertices";
        if (std::string(c.shape) != "plane") {
            EXPECT_EQ(InwardFaces(m, {5, 0, 0}), 0) << c.shape << " has faces turned inward";
        }
        // Height along the rotation-free y axis is exact for every shape.
        EXPECT_NEAR(m.bounds.Size().y, c.height > 0 ? c.height : c.size.y, 1e-4) << c.shape;
        EXPECT_NEAR(m.bounds.Center().x, 5, 0.15) << c.shape << " should sit at its part position";
    }
}

TEST(MeshBuilder, MirroredPartsStillFaceOutward) {
    MeshBuilder b;
    // A scale of -1 on one axis mirrors the part, which reverses the vertex order as seen from
    // outside; the builder has to turn it back.
    b.SetTransform({0, 0, 0}, Identity(), {-1, 1, 1});
    b.AddBox({1, 2, 3});
    b.AddCylinder({1, 1, 1}, 6);
    // Both parts are centred on the origin, so one call can judge them together.
    EXPECT_EQ(InwardFaces(b.Data(), {0, 0, 0}), 0) << "a mirrored wheel should not turn inside out";
}

TEST(MeshBuilder, TerrainHasTwoTrianglesPerCellAndItsHeights) {
    Heightmap map;
    map.width = 4;
    map.depth = 3;
    // Twelve samples, 4 by 3, enclose 3 by 2 cells. At a spacing of 10 that is 30 by 20 units and
    // 12 triangles.
    map.heights = {0, 0, 0, 0, 0, 5, 1, 0, 0, 0, 0, -2};
    MeshBuilder b;
    b.AddTerrain(map, 10);
    const MeshData& m = b.Data();
    EXPECT_EQ(m.TriangleCount(), 3u * 2u * 2u);
    EXPECT_FLOAT_EQ(m.bounds.max.y, 5);
    EXPECT_FLOAT_EQ(m.bounds.min.y, -2);
    EXPECT_FLOAT_EQ(m.bounds.Size().x, 30);
    EXPECT_FLOAT_EQ(m.bounds.Size().z, 20);
    for (const MeshVertex& v : m.vertices)
        ASSERT_GT(v.normal.y, 0) << "terrain must face up or the ground is invisible from above";
    MeshBuilder broken;
    // Three samples remain while width and depth still ask for twelve, so building from them would
    // read past the end.
    map.heights.resize(3);
    broken.AddTerrain(map, 10);
    EXPECT_EQ(broken.Data().TriangleCount(), 0u) << "a heightmap with too few samples builds nothing";
}

TEST(MeshParts, ComposedModelsAreSharedAndUnknownShapesAreSkipped) {
    std::vector<MeshPart> tank = {
        {"box", {3.4f, 1.2f, 6.8f}, {0, 0.9f, 0}, {0, 0, 0}, {0.29f, 0.33f, 0.13f, 1}},
        {"cylinder", {2, 0.8f, 2}, {0, 1.9f, 0}, {0, 0, 0}, {0.33f, 0.37f, 0.16f, 1}},
        {"cylinder", {0.15f, 4.5f, 0.15f}, {0, 1.9f, 2.6f}, {90, 0, 0}, {0.2f, 0.2f, 0.2f, 1}},
    };
    auto a = MeshForParts(tank);
    auto b = MeshForParts(tank);
    EXPECT_EQ(a.get(), b.get()) << "a column of identical tanks should share one mesh";
    // The box gives 12 and each cylinder 40, from 10 segments with 4 triangles apiece: 92 in all.
    EXPECT_EQ(a->TriangleCount(), 12u + 2 * 10u * 4u);
    // A cylinder's length lies along y, so the 90 degree turn about x lays the barrel along z.
    // Half of 4.5 beyond 2.6 ends at 4.85, past the hull's front at 3.4.
    EXPECT_NEAR(a->bounds.max.z, 2.6f + 4.5f / 2, 1e-3)
        << "the gun barrel, turned to point forward, sets the length";
    EXPECT_EQ(a->vertices[0].color, tank[0].color) << "each part keeps its own colour";

    // The longer list is a different model, yet its triangle count must match the old one, since
    // the unknown part adds nothing.
    tank.push_back({"pyramid", {1, 1, 1}});
    LogCapture log;
    auto c = MeshForParts(tank);
    EXPECT_EQ(c->TriangleCount(), a->TriangleCount());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "pyramid"))
        << "an unknown shape in data should be named in a warning";
}

// Far away, round parts get half their sides (at least four), and only where a metre covers so few
// pixels that the coarse outline keeps within a pixel of the full one: the part with the largest
// radius decides.
TEST(MeshParts, FarMeshesHaveFewerSidesOnlyWhereTheyDiffer) {
    const MeshPart hull{"box", {3.4f, 1.2f, 6.8f}, {0, 0.9f, 0}, {0, 0, 0}, {0.29f, 0.33f, 0.13f, 1}};
    const MeshPart turret{"cylinder", {2, 0.8f, 2}, {0, 1.9f, 0}, {0, 0, 0}, {0.33f, 0.37f, 0.16f, 1}};
    const MeshPart barrel{
        "cylinder", {0.15f, 4.5f, 0.15f}, {0, 1.9f, 2.6f}, {90, 0, 0}, {0.2f, 0.2f, 0.2f, 1}};
    MeshPart hexagon = turret, square = turret;
    hexagon.segments = 6;
    square.segments = 4;
    struct Case {
        const char* name;
        std::vector<MeshPart> parts;
        size_t farTriangles;  // 0: no far mesh
        float pixelsPerMetre;
    } cases[] = {
        // Ten sides become five; the turret's radius of 1 m strays the most.
        {"tank", {hull, turret, barrel}, 12 + 2 * 5 * 4, 1 / (1 - std::cos(kPi / 5))},
        {"six sides to four", {hexagon}, 4 * 4, 1 / (1 - std::cos(kPi / 4))},
        {"four sides stay", {square}, 0, 0},
        {"boxes only", {hull}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshView view;
        view.parts = c.parts;
        auto far = view.FarMesh();
        EXPECT_EQ(far ? far->TriangleCount() : 0u, c.farTriangles);
        EXPECT_NEAR(view.FarPixelsPerMetre(), c.pixelsPerMetre, 1e-3f);
    }

    // A changed part list gets its own far mesh; a mesh set from code has none.
    MeshView view;
    view.parts = {turret};
    ASSERT_NE(view.FarMesh(), nullptr);
    EXPECT_EQ(view.FarMesh()->TriangleCount(), 5u * 4);
    view.parts[0].segments = 16;
    ASSERT_NE(view.FarMesh(), nullptr);
    EXPECT_EQ(view.FarMesh()->TriangleCount(), 8u * 4);
    view.SetMesh(MeshForParts({turret}));
    EXPECT_EQ(view.FarMesh(), nullptr);
    EXPECT_EQ(view.FarPixelsPerMetre(), 0);
}
