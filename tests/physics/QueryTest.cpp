// Ray, line and sphere queries, and the static triangles handed to navigation baking.
#include <algorithm>
#include <set>

#include "engine/physics/MeshShape.h"
#include "engine/physics/TerrainShape.h"
#include "tests/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

using QueryTest = PhysicsFixture;

TEST_F(QueryTest, RayReportsTheNearestHitWithPointNormalAndDistance) {
    Ground();
    SceneObject* crate = StaticBox("Crate", {0, 1, 0}, {2, 2, 2});
    // No step has run since the scene was built, here or in the other query tests, so a query has
    // to find shapes that were only just added.
    auto hit = world.Raycast({0, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit) << "a ray straight down onto a crate found nothing";
    EXPECT_EQ(hit->shape, crate->Get<BoxShape>());
    EXPECT_EQ(hit->body, nullptr);
    EXPECT_NEAR(hit->point.y, 2, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-3f);
    EXPECT_NEAR(hit->distance, 8, 1e-3f);
    // The crate's top is 8 m below the start, so a length of 7.9 ends 10 cm short of it.
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 7.9f)) << "a ray hit beyond its length";
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, 0, 0}, 100)) << "a ray with no direction hit something";
}

TEST_F(QueryTest, ShapeOnAMaskedOutLayerIsMissed) {
    layers::Define(8, "Vehicle");
    Ground();
    SceneObject* tank = StaticBox("Tank", {0, 1, 0}, {2, 2, 2}, 8);
    // A mask holds one bit per layer number, so layer 8 is selected by 1 << 8, which is 256.
    uint32_t vehicleOnly = 1u << 8;
    uint32_t groundOnly = 1u << 0;
    auto v = world.Raycast({0, 10, 0}, {0, -1, 0}, 100, vehicleOnly);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->shape->Object().Name(), "Tank");
    auto g = world.Raycast({0, 10, 0}, {0, -1, 0}, 100, groundOnly);
    ASSERT_TRUE(g) << "masking out the tank should let the ray reach the ground";
    EXPECT_EQ(g->shape->Object().Name(), "Ground") << "the ray hit the masked-out tank";
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100, 1u << 20))
        << "a ray hit a layer it did not ask for";
    (void)tank;
}

TEST_F(QueryTest, RayFindsTheStruckPartOfACompoundBody) {
    SceneObject* hull = scene().CreateObject("Hull");
    hull->Add<RigidBody>()->useGravity = false;
    SceneObject* front = scene().CreateObject("Front", hull);
    front->SetLocalPosition({0, 0, 2});
    // Only this part leaves the default layer; the hull and the rear stay on layer 0, so the last
    // check can tell the part's layer from its body's.
    front->SetLayer(3);
    front->Add<BoxShape>();
    SceneObject* rear = scene().CreateObject("Rear", hull);
    rear->SetLocalPosition({0, 0, -2});
    rear->Add<BoxShape>();
    // The body's object sits at the origin, between the two parts, so the shape must name the
    // struck child while the body is the parent's for both rays.
    for (auto [z, name] : {std::pair{2.0f, "Front"}, std::pair{-2.0f, "Rear"}}) {
        auto hit = world.Raycast({0, 5, z}, {0, -1, 0}, 10);
        ASSERT_TRUE(hit) << name;
        EXPECT_EQ(hit->shape->Object().Name(), name) << "the ray named the wrong part of the vehicle";
        EXPECT_EQ(hit->body, hull->Get<RigidBody>());
    }
    EXPECT_FALSE(world.Raycast({0, 5, 2}, {0, -1, 0}, 10, 1u << 0))
        << "the front part's own layer was ignored";
}

TEST_F(QueryTest, TriggersAreSkippedUnlessAskedFor) {
    SceneObject* zone = StaticBox("Zone", {0, 2, 0}, {2, 2, 2});
    zone->Get<BoxShape>()->isTrigger = true;
    Ground();
    auto skip = world.Raycast({0, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->shape->Object().Name(), "Ground");
    // The final false switches off the skipping of triggers; the zone's top at y = 3 is then met
    // before the ground.
    auto with = world.Raycast({0, 10, 0}, {0, -1, 0}, 100, layers::kAll, false);
    ASSERT_TRUE(with);
    EXPECT_EQ(with->shape->Object().Name(), "Zone");
}

TEST_F(QueryTest, RaycastAllListsEveryShapeNearestFirstAndLinecastStopsAtItsEnd) {
    StaticBox("A", {0, 0, 3}, {1, 1, 1});
    // Created second but placed farthest away, so a list in creation order would differ from one
    // sorted by distance.
    StaticBox("B", {0, 0, 9}, {1, 1, 1});
    StaticBox("C", {0, 0, 6}, {1, 1, 1});
    auto all = world.RaycastAll({0, 0, 0}, {0, 0, 1}, 20);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].shape->Object().Name(), "A");
    EXPECT_EQ(all[1].shape->Object().Name(), "C");
    EXPECT_EQ(all[2].shape->Object().Name(), "B");
    // The near face of A is at z = 2.5: a line ending at 4 crosses it and one ending at 2 does
    // not.
    EXPECT_TRUE(world.Linecast({0, 0, 0}, {0, 0, 4}));
    EXPECT_FALSE(world.Linecast({0, 0, 0}, {0, 0, 2})) << "a line cast reached past its end point";
}

TEST_F(QueryTest, OverlapSphereFindsExactlyTheShapesWhoseVolumeIntersectsIt) {
    // Around a probe of radius 1 at the origin: shapes just inside and just outside its reach, placed
    // where their bounding boxes would overlap the probe but their volumes do not.
    StaticBox("BoxTouching", {1.45f, 0, 0}, {1, 1, 1});     // near face at 0.95
    StaticBox("BoxApart", {1.55f, 0, 0}, {1, 1, 1});        // near face at 1.05
    StaticBox("BoxCornerIn", {1.2f, 1.2f, 0}, {1, 1, 1});   // corner (0.7, 0.7) at 0.99: inside
    StaticBox("BoxCornerFar", {1.3f, 1.3f, 0}, {1, 1, 1});  // corner (0.8, 0.8) at 1.13
    SceneObject* ball = Ball({0, -1.45f, 0}, 0.5f);         // near point at 0.95
    ball->Get<RigidBody>()->useGravity = false;
    SceneObject* far = Ball({0, 0, -1.6f}, 0.5f);  // near point at 1.1
    far->Get<RigidBody>()->useGravity = false;
    SceneObject* zone = StaticBox("TriggerInside", {0, 0, 1.2f}, {1, 1, 1});  // near face at 0.7
    zone->Get<BoxShape>()->isTrigger = true;
    // The builder calls both balls Ball; separate names are needed because the results are
    // compared as a set of names.
    ball->SetName("BallTouching");
    far->SetName("BallApart");

    auto found = world.OverlapSphere({0, 0, 0}, 1);
    // A set hides duplicates, so the later comparison of sizes is what catches a shape listed
    // twice.
    std::set<std::string> names;
    for (Shape* s : found)
        names.insert(s->Object().Name());
    std::set<std::string> expected{"BoxTouching", "BoxCornerIn", "BallTouching", "TriggerInside"};
    EXPECT_EQ(names, expected) << "the blast would hit the wrong set of objects";
    EXPECT_EQ(found.size(), names.size()) << "a shape was listed twice";

    layers::Define(7, "Bricks");
    world.Raycast({0, 0, 0}, {1, 0, 0});  // a query in between must not disturb the next
    EXPECT_TRUE(world.OverlapSphere({0, 0, 0}, 1, 1u << 7).empty()) << "the mask was ignored";
    EXPECT_TRUE(world.CheckSphere({0, 0, 0}, 1));
    EXPECT_FALSE(world.CheckSphere({0, 0, 0}, 0.6f))
        << "only the trigger reaches 0.6 m, and triggers are skipped";
    // The nearest solid surface is at 0.95 and the trigger's is at 0.7, so a hit at radius 0.8 can
    // come only from the trigger.
    EXPECT_TRUE(world.CheckSphere({0, 0, 0}, 0.8f, layers::kAll, false));
}

// Area of the triangles whose normal points up, seen from above.
float UpwardArea(const std::vector<Vec3>& v, const std::vector<int>& idx) {
    float area = 0;
    // Comparing i + 2 with the size ignores an incomplete last triple and makes an empty list give
    // zero.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vec3 n =
            glm::cross(v[size_t(idx[i + 1])] - v[size_t(idx[i])], v[size_t(idx[i + 2])] - v[size_t(idx[i])]);
        // The cross product is twice the triangle's area along its normal, so half of its y part
        // is the area seen from above. Each half of a 10 x 10 floor has n.y = 100 and adds 50.
        // Reversed winding makes n.y negative, so the triangle is left out.
        if (n.y > 0) area += n.y * 0.5f;
    }
    return area;
}

TEST_F(QueryTest, StaticTrianglesCoverStaticSolidShapesOnly) {
    StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject* hill = scene().CreateObject("Hill");
    hill->SetPosition({20, 0, 0});
    auto* t = hill->Add<TerrainShape>();
    t->samplesX = 3;
    t->samplesZ = 3;
    t->size = {4, 2, 4};
    // The nine samples are 2 m apart, and only the middle one is raised. The hill slopes, but its
    // footprint is still 4 x 4 = 16, which is what UpwardArea counts.
    t->heights = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    // If the trigger were gathered, its top would add 9 square metres and raise the highest vertex
    // to 6.5, failing both checks below.
    SceneObject* zone = StaticBox("Zone", {0, 5, 0}, {3, 3, 3});
    zone->Get<BoxShape>()->isTrigger = true;
    Ball({0, 3, 0});  // a dynamic body: not scenery
    SceneObject* off = StaticBox("Off", {0, 0, 30}, {3, 3, 3});
    off->Get<BoxShape>()->SetEnabled(false);

    std::vector<Vec3> verts;
    std::vector<int> idx;
    world.GatherStaticTriangles(verts, idx);
    ASSERT_EQ(idx.size() % 3, 0u);
    // UpwardArea indexes the vertices without checking, so a bad index has to stop the test here.
    for (int i : idx)
        ASSERT_TRUE(i >= 0 && size_t(i) < verts.size());
    // The floor's top (100 m^2) plus the terrain seen from above (16 m^2); nothing else.
    EXPECT_NEAR(UpwardArea(verts, idx), 116, 0.1f) << "navigation would be baked on the wrong surfaces";
    float top = -1e9f;
    for (Vec3 p : verts)
        top = std::max(top, p.y);
    EXPECT_NEAR(top, 2, 1e-4f) << "the terrain's peak (height 1 x scale 2) is missing";

    std::vector<Vec3> v2;
    std::vector<int> i2;
    // Everything in the scene is on layer 0, so a mask for layer 5 must gather nothing.
    world.GatherStaticTriangles(v2, i2, 1u << 5);
    EXPECT_TRUE(i2.empty()) << "the layer mask was ignored";
}

TEST_F(QueryTest, TerrainAndMeshCollideWhereTheirTrianglesAre) {
    SceneObject* hill = scene().CreateObject("Hill");
    // The terrain extends from its object towards positive x and z, so this offset puts the middle
    // sample at the world origin.
    hill->SetPosition({-2, 0, -2});
    auto* t = hill->Add<TerrainShape>();
    t->samplesX = 3;
    t->samplesZ = 3;
    t->size = {4, 2, 4};
    t->heights = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    // Aimed exactly at the raised sample, a corner shared by several triangles, so the ray must
    // not slip between them.
    auto peak = world.Raycast({0, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(peak);
    EXPECT_NEAR(peak->point.y, 2, 1e-3f) << "the ray missed the terrain's peak";
    EXPECT_NEAR(t->HeightAt({0, 0, 0}), 2, 1e-4f);
    // Halfway between the peak at x = 0 and the edge at x = 2, so the height is interpolated from
    // 2 and 0 to 1.
    EXPECT_NEAR(t->HeightAt({1, 0, 0}), 1, 1e-4f);

    SceneObject* ramp = scene().CreateObject("Ramp");
    ramp->SetPosition({10, 0, 0});
    auto* m = ramp->Add<MeshShape>();
    m->vertices = {{0, 0, 0}, {0, 0, 2}, {2, 1, 0}, {2, 1, 2}};
    // Only four vertices exist, so 7, 8 and 9 are out of range; the two valid triangles must still
    // collide.
    m->indices = {0, 1, 2, 2, 1, 3, 7, 8, 9};  // the last triangle names missing vertices
    // World x = 11 is 1 m along a ramp that rises 1 m over 2 m, giving a height of 0.5 and a
    // normal y of about 0.89. The ray lands on the diagonal shared by both triangles, so it also
    // tests for a gap there.
    auto r = world.Raycast({11, 10, 1}, {0, -1, 0}, 20);
    ASSERT_TRUE(r) << "the ray missed the mesh ramp";
    EXPECT_NEAR(r->point.y, 0.5f, 1e-3f);
    EXPECT_GT(r->normal.y, 0.8f);
}

}  // namespace
}  // namespace engine::test
