/*
 * Bakes navigation meshes from small hand-built triangle levels and judges them only by what the
 * queries return. A test fills a Triangles list, passes its vertices and indices to Bake, and
 * asserts success first, because path and point results mean nothing after a failed bake. FindPath
 * is then checked by status, corners and length, and ClosestPoint by whether it finds a surface
 * within a small reach. The last test turns this round: it feeds broken input to a mesh that is
 * already baked and expects the old mesh to go on answering.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/nav/NavMesh.h"
#include "tests/nav/NavTestGeometry.h"

namespace {

using engine::NavBakeSettings;
using engine::NavMesh;
using engine::NavPathStatus;
using engine::Vec3;
using navtest::Triangles;

// A 20 m square floor with a block standing in the middle of it, 4 m wide (x) by 2 m deep (z).
Triangles FloorWithBlock(float blockHeight, bool flippedFloor = false) {
    Triangles t;
    t.Floor(-10, -10, 10, 10, 0, flippedFloor);
    t.Box({-2, 0, -1}, {2, blockHeight, 1});
    return t;
}

// walksOver picks which half of the test's expectations applies, so it has to agree with what the
// default bake settings make of blockHeight.
struct ObstacleCase {
    const char* name;
    float blockHeight;
    bool flippedFloor;
    bool walksOver;
};

class NavMeshObstacle : public ::testing::TestWithParam<ObstacleCase> {};

// The block stands on the straight line between the two ends, so the route shows whether it was
// taken as an obstacle or as a step. The flipped floor case expects the same detour as the plain
// one, so the winding of the floor must not decide whether it is walkable.
TEST_P(NavMeshObstacle, PathGoesAroundTallBlocksAndOverLowSteps) {
    const ObstacleCase& c = GetParam();
    Triangles level = FloorWithBlock(c.blockHeight, c.flippedFloor);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Bake(level.vertices, level.indices, NavBakeSettings{})) << mesh.LastError();

    const Vec3 from(0, 0, -6), to(0, 0, 6);
    engine::NavPath path = mesh.FindPath(from, to);
    ASSERT_EQ(path.status, NavPathStatus::Complete)
        << "a soldier could not find his way across an open floor";
    // The loop below works on pairs of corners, and front() and back() are undefined on an empty
    // vector.
    ASSERT_GE(path.corners.size(), 2u);
    EXPECT_NEAR(path.corners.front().x, from.x, 0.3f);
    EXPECT_NEAR(path.corners.back().z, to.z, 0.3f);

    if (!c.walksOver) {
        // The reach is 0.1 m sideways and 0.2 m up, so neither the floor beside the block, at
        // least 1 m away, nor its top at 3 m can answer for the floor inside it.
        EXPECT_FALSE(mesh.ClosestPoint({0, 0, 0}, {0.1f, 0.2f, 0.1f}))
            << "a soldier could be placed on the floor inside a solid block";
    }

    // The rectangle repeats the block's footprint in FloorWithBlock, and the two must change
    // together. A segment that only touches an edge does not count as crossing.
    bool crosses = false;
    for (size_t i = 1; i < path.corners.size(); ++i)
        crosses |= navtest::SegmentCrossesRect(path.corners[i - 1], path.corners[i], -2, -1, 2, 1);
    if (c.walksOver) {
        // The straight route is 12 m, so the tolerance ends at 12.6 m, below the 12.9 m that the
        // other branch demands of a detour.
        EXPECT_NEAR(path.Length(), 12.0f, 0.6f) << "a soldier detoured around a step he can climb";
    } else {
        EXPECT_FALSE(crosses) << "a soldier's route ran straight through a solid block";
        // Around the 4 m wide block with half a metre of clearance: at least 2 * sqrt(6^2 + 2.5^2).
        EXPECT_GT(path.Length(), 12.9f);
    }
}

// The returned string becomes part of the test's name, which GoogleTest requires to be unique and
// made of letters, digits and underscores, so case names hold no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, NavMeshObstacle,
                         ::testing::Values(ObstacleCase{"TallBlock", 3.0f, false, false},
                                           ObstacleCase{"TallBlockFlippedFloor", 3.0f, true, false},
                                           ObstacleCase{"LowStep", 0.3f, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NavMesh, KeepsClearOfWallsByTheAgentRadius) {
    Triangles level = FloorWithBlock(3.0f);
    NavBakeSettings settings;
    settings.agentRadius = 0.5f;
    NavMesh mesh;
    ASSERT_TRUE(mesh.Bake(level.vertices, level.indices, settings)) << mesh.LastError();
    // Right next to the block's face: the nearest walkable point is pushed out by about the radius.
    auto p = mesh.ClosestPoint({0, 0, -1.05f}, {0.1f, 1, 2});
    // The search reaches from z = -1.05 to at most 0.95, short of the block's far face at z = 1,
    // so only floor on the near side can be found.
    ASSERT_TRUE(p.has_value());
    // With the face at z = -1 and a radius of 0.5, the point belongs near z = -1.5. The two bounds
    // accept -1.75 to -1.25.
    EXPECT_LT(p->z, -1.0f - settings.agentRadius + 0.25f);
    EXPECT_GT(p->z, -1.0f - settings.agentRadius - 0.25f);
    // The top of a tall block is walkable but unreachable from the floor.
    EXPECT_TRUE(mesh.ClosestPoint({0, 3, 0}, {0.1f, 0.2f, 0.1f}).has_value());
    // Both ends lie on walkable surfaces, so the query itself is valid, and the missing link
    // between them makes it Partial rather than Invalid.
    EXPECT_EQ(mesh.FindPath({0, 0, -6}, {0, 3, 0}).status, NavPathStatus::Partial);
}

TEST(NavMesh, SurfacesKeepTheirHeight) {
    const NavBakeSettings settings;
    for (float y : {0.0f, 1.37f, 2.05f, -3.96f}) {
        SCOPED_TRACE(y);
        Triangles level;
        level.Floor(-5, -5, 5, 5, y);
        NavMesh mesh;
        ASSERT_TRUE(mesh.Bake(level.vertices, level.indices, settings)) << mesh.LastError();
        // Starting half a metre above the floor makes sure the height returned comes from the mesh
        // and not from the query point.
        auto p = mesh.ClosestPoint({1, y + 0.5f, 1});
        ASSERT_TRUE(p.has_value());
        // Half a cell is the largest error of rounding to the nearest cell height. Rounding always
        // up or always down could miss by nearly a whole cell. The extra millimetre absorbs float
        // error.
        EXPECT_LE(std::abs(p->y - y), settings.cellHeight * 0.5f + 1e-3f)
            << "soldiers float above or sink into the ground";
    }
}

TEST(NavMesh, RoomUnderARoofIsWalkableThroughItsDoor) {
    Triangles level;
    level.Floor(-10, -10, 10, 10);
    // A 6 m square room of 0.3 m walls, 3 m high, with a 2 m doorway in its south wall and a roof.
    level.Box({-3, 0, -3}, {-1, 3, -2.7f}).Box({1, 0, -3}, {3, 3, -2.7f});
    level.Box({-3, 0, 2.7f}, {3, 3, 3}).Box({-3, 0, -3}, {-2.7f, 3, 3}).Box({2.7f, 0, -3}, {3, 3, 3});
    level.Box({-3, 3, -3}, {3, 3.3f, 3});
    NavMesh mesh;
    ASSERT_TRUE(mesh.Bake(level.vertices, level.indices, NavBakeSettings{})) << mesh.LastError();
    // Both ends lie on x = 0, in the middle of the doorway from x = -1 to 1, so the shortest route
    // is the straight 9 m. The goal is under the roof slab, so the bake has to keep the floor as a
    // separate surface below it.
    engine::NavPath path = mesh.FindPath({0, 0, -8}, {0, 0, 1});
    EXPECT_EQ(path.status, NavPathStatus::Complete) << "soldiers could not walk into a roofed room";
    EXPECT_NEAR(path.Length(), 9.0f, 0.5f);
}

TEST(NavMesh, SteepRampIsNotWalkable) {
    Triangles level;
    // The floor gives the bake something walkable. Without it the bake could be refused for having
    // no walkable surface, and the ramp would never be probed.
    level.Floor(-10, -10, 10, 10);
    // A 3 m wide ramp rising 60 degrees, standing off the floor.
    const int b = static_cast<int>(level.vertices.size());
    // The ramp runs 3 m along z, so at 60 degrees it rises tan(60) * 3, about 5.2 m.
    const float rise = std::tan(60 * engine::kDegToRad) * 3;
    level.vertices.insert(level.vertices.end(), {{20, 0, 0}, {23, 0, 0}, {23, rise, 3}, {20, rise, 3}});
    // b is the vertex count before the insert, 4 here, giving triangles (4, 6, 5) and (4, 7, 6).
    // That is the upward winding Floor uses, so only the slope can rule the ramp out.
    level.indices.insert(level.indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    NavMesh mesh;
    ASSERT_TRUE(mesh.Bake(level.vertices, level.indices, NavBakeSettings{})) << mesh.LastError();
    EXPECT_FALSE(mesh.ClosestPoint({21.5f, rise / 2, 1.5f}, {0.5f, 0.5f, 0.5f}).has_value())
        << "soldiers could walk up a 60 degree slope";
}

TEST(NavMesh, PathAcrossManyTilesIsStraight) {
    Triangles level;
    level.Floor(-60, -60, 60, 60);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Bake(level.vertices, level.indices, NavBakeSettings{})) << mesh.LastError();
    // Guards the test itself: with few tiles the route would hardly cross a border, and its
    // success would prove little.
    EXPECT_GT(mesh.TileCount(), 50);
    engine::NavPath path = mesh.FindPath({-55, 0, -50}, {55, 0, 50});
    ASSERT_EQ(path.status, NavPathStatus::Complete) << "a route broke where two navigation tiles meet";
    // The straight line is sqrt(22100), about 148.7 m, so zigzags at tile borders may add no more
    // than a metre.
    EXPECT_NEAR(path.Length(), std::sqrt(110.0f * 110.0f + 100.0f * 100.0f), 1.0f);
}

TEST(NavMesh, GapMakesDestinationPartial) {
    Triangles level;
    level.Floor(-10, -10, 0, 10).Floor(3, -10, 13, 10);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Bake(level.vertices, level.indices, NavBakeSettings{})) << mesh.LastError();
    engine::NavPath path = mesh.FindPath({-5, 0, 0}, {8, 0, 0});
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    // The first floor ends at x = 0, so a partial route has to stop before that edge.
    EXPECT_LT(path.corners.back().x, 0.0f) << "a route jumped a 3 m gap";
    // This goal is 40 m past the floor's edge at z = 10, with no surface near it, which gives
    // Invalid instead of the Partial of a goal that is on the mesh but cut off.
    EXPECT_EQ(mesh.FindPath({-5, 0, 0}, {0, 0, 50}).status, NavPathStatus::Invalid);
}

struct BadBake {
    const char* name;
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    NavBakeSettings settings;
    const char* errorFragment;
};

// Starts from the defaults and changes only what edit touches, so a case is wrong in one setting.
// Lambdas passed here must capture nothing, or they do not convert to a function pointer.
NavBakeSettings With(void (*edit)(NavBakeSettings&)) {
    NavBakeSettings s;
    edit(s);
    return s;
}

TEST(NavMesh, BadInputIsRefusedAndKeepsTheMeshInUse) {
    const std::vector<Vec3> quad = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    // Cases differ from valid input in one respect. The quad has vertices 0 to 3, so index 4 is
    // the first past the end. The walls-only triangle is well formed but lies wholly in the plane
    // z = 0, so it is vertical and leaves nothing to stand on.
    const BadBake cases[] = {
        {"partial triangle", quad, {0, 2, 1, 0}, {}, "not a whole number of triangles"},
        {"index past the end", quad, {0, 2, 4}, {}, "names no vertex"},
        {"negative index", quad, {0, -1, 2}, {}, "names no vertex"},
        {"NaN vertex", {{0, 0, 0}, {NAN, 0, 0}, {0, 0, 10}}, {0, 2, 1}, {}, "not a finite point"},
        {"no triangles", {}, {}, {}, "no geometry"},
        {"zero cell size", quad, {0, 2, 1}, With([](NavBakeSettings& s) { s.cellSize = 0; }), "cell size"},
        {"vertical slope limit",
         quad,
         {0, 2, 1},
         With([](NavBakeSettings& s) { s.agentMaxSlope = 95; }),
         "slope"},
        {"tiny tiles", quad, {0, 2, 1}, With([](NavBakeSettings& s) { s.tileSize = 2; }), "tile size"},
        {"walls only", {{0, 0, 0}, {10, 0, 0}, {10, 3, 0}}, {0, 1, 2}, {}, "no walkable surface"},
    };
    Triangles level = FloorWithBlock(3.0f);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Bake(level.vertices, level.indices, NavBakeSettings{})) << mesh.LastError();
    // Measured before any refused bake, so that an equal length afterwards shows the first level
    // is still the one being searched.
    const float before = mesh.FindPath({0, 0, -6}, {0, 0, 6}).Length();
    for (const BadBake& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(mesh.Bake(c.vertices, c.indices, c.settings));
        EXPECT_NE(mesh.LastError().find(c.errorFragment), std::string::npos) << mesh.LastError();
        EXPECT_TRUE(mesh.IsBaked()) << "a bad bake threw away the level's navigation mesh";
        EXPECT_FLOAT_EQ(mesh.FindPath({0, 0, -6}, {0, 0, 6}).Length(), before);
    }
    // A mesh that was never baked must still answer queries, with Invalid and with no point.
    NavMesh empty;
    EXPECT_EQ(empty.FindPath({0, 0, 0}, {1, 0, 1}).status, NavPathStatus::Invalid);
    EXPECT_FALSE(empty.ClosestPoint({0, 0, 0}).has_value());
}

}  // namespace
