// Navigation baked from the physics shapes of a scene loaded from scene data.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/Module.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace {

using engine::Json;
using engine::NavAgent;
using engine::Vec3;

// `at` is the centre and `size` the full extent: the ground at y = -0.1 with height 0.2 has its
// top at y = 0. Keys in `extra` are added to the shape or replace its own.
Json Box(const char* name, Vec3 at, Vec3 size, Json extra = Json::object(), const char* layer = "Default") {
    Json shape = {{"type", "BoxShape"}, {"size", {size.x, size.y, size.z}}};
    shape.update(extra);
    return {{"name", name}, {"layer", layer}, {"position", {at.x, at.y, at.z}}, {"components", {shape}}};
}

TEST(NavPhysics, SceneLoadBakesStaticShapesAndTheAgentWalksAroundThem) {
    // A refusal from Define is accepted if the name already stands for layer 9, so the test need
    // not be the first to define it.
    ASSERT_TRUE(engine::layers::Define(9, "NavTestProps") || engine::layers::FromName("NavTestProps") == 9);
    engine::Runtime rt;
    // The scene data names its components by type, so the types have to be registered before the
    // scene is loaded.
    engine::RegisterPhysicsComponents(rt.Types());
    engine::RegisterNavComponents(rt.Types());
    engine::InstallPhysics(rt);
    // The inverted mask bakes every layer except NavTestProps.
    engine::NavSystem& nav = engine::InstallNav(rt, {}, ~engine::layers::Mask({"NavTestProps"}));

    Json crate = Box("Crate", {-6, 0.5f, 0}, {1, 1, 1});
    crate["components"].push_back({{"type", "RigidBody"}});
    Json soldier = {{"name", "Soldier"},
                    {"position", {0, 0, -6}},
                    {"components", {{{"type", "NavAgent"}, {"speed", 4}}}}};
    rt.Content().AddScene(
        "Nav Yard",
        {{"scene", "Nav Yard"},
         {"objects",
          {Box("Ground", {0, -0.1f, 0}, {20, 0.2f, 20}), Box("Block", {0, 1.5f, 0}, {4, 3, 2}),
           Box("Trigger zone", {6, 1.5f, 6}, {3, 3, 3}, {{"isTrigger", true}}),
           Box("Prop wall", {6, 1.5f, -6}, {3, 3, 3}, Json::object(), "NavTestProps"), crate, soldier}}});
    ASSERT_TRUE(rt.LoadSceneNow("Nav Yard"));
    ASSERT_TRUE(nav.Mesh().IsBaked()) << "loading a scene did not bake its navigation mesh";

    const engine::NavMesh& mesh = nav.Mesh();
    // The reach is kept far below the shapes' half widths, the smallest being the crate's 0.5 m,
    // so floor beside a shape cannot hide a hole beneath it.
    const Vec3 floorProbe(0.1f, 0.2f, 0.1f);
    EXPECT_FALSE(mesh.ClosestPoint({0, 0, 0}, floorProbe)) << "soldiers could stand inside the block";
    EXPECT_TRUE(mesh.ClosestPoint({6, 0, 6}, floorProbe)) << "a trigger volume blocked the soldiers' way";
    EXPECT_TRUE(mesh.ClosestPoint({6, 0, -6}, floorProbe)) << "a shape on a masked-out layer was baked";
    EXPECT_TRUE(mesh.ClosestPoint({-6, 0, 0}, floorProbe)) << "a moving body was baked into the level";

    NavAgent* agent = rt.GetScene().Find("/Soldier")->Get<NavAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->speed, 4.0f);
    ASSERT_TRUE(agent->SetDestination({0, 0, 6}));
    bool throughBlock = false;
    // The frame limit ends the loop for an agent that gets stuck, and the distance check after it
    // then fails.
    for (int frame = 0; frame < 60 * 10 && agent->RemainingDistance() > 0.1f; ++frame) {
        rt.RunFrames(1);
        const Vec3 p = agent->Object().Position();
        // Tested after every frame, since the end position alone would not show a shortcut. The
        // bounds are the block's half sizes, 4 / 2 and 2 / 2.
        throughBlock |= std::abs(p.x) < 2 && std::abs(p.z) < 1;
    }
    EXPECT_LE(agent->RemainingDistance(), 0.1f) << "the soldier never reached his checkpoint";
    EXPECT_FALSE(throughBlock) << "the soldier walked through a solid block";
    EXPECT_NEAR(agent->Object().Position().y, 0.0f, 0.1f)
        << "the soldier floats above or sinks into the ground";
}

}  // namespace
