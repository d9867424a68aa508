// A scene loaded in the background whose navigation mesh must be baked: the bake runs on a worker while
// the main thread keeps running the scene's frames, and the load is done only once the mesh is in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/Module.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "tests/nav/NavTestGeometry.h"
#include "tests/nav/NavTestSystem.h"

namespace {

namespace fs = std::filesystem;
using engine::NavAgent;
using engine::Vec3;
using navtest::Triangles;

// A wide yard (long enough to bake for many frames' worth of time) with a wall across it.
Triangles WideYard() {
    Triangles t;
    t.Floor(-150, -150, 150, 150).Box({-150, 0, -0.5f}, {40, 3, 0.5f});
    return t;
}

class NavBackground : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/strikefeed-nav-background-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dataDir = dir;
        engine::RuntimeOptions o;
        o.dataDir = dataDir;
        runtime = std::make_unique<engine::Runtime>(o);
        engine::RegisterNavComponents(runtime->Types());
        nav = navtest::AddLevelNav(*runtime, level);
        level = WideYard();
        runtime->Content().AddScene("Yard", engine::Json::parse(R"({"scene": "Yard", "objects": [
            {"name": "Soldier", "position": [-20, 0, -20],
             "components": [{"type": "NavAgent", "speed": 6}]}]})"));
        runtime->Content().AddScene("Empty", engine::Json::parse(R"({"scene": "Empty", "objects": []})"));
    }
    void TearDown() override {
        runtime.reset();
        fs::remove_all(dataDir);
    }
    static constexpr auto kDeadline = std::chrono::seconds(60);

    std::string dataDir;
    Triangles level;
    std::unique_ptr<engine::Runtime> runtime;
    engine::NavSystem* nav = nullptr;
};

TEST_F(NavBackground, BakeRunsOnAWorkerWhileFramesRunAndTheLoadEndsWhenTheMeshIsIn) {
    engine::LogCapture log;
    auto load = runtime->LoadSceneInBackground("Yard");
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    int framesWhileBaking = 0;
    std::vector<float> progressSeen;
    bool destinationAsked = false;
    while (!load->done) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the load never finished";
        runtime->RunFrames(1);
        if (load->done || !nav->BakingInBackground()) continue;
        // The scene is in and runs; the mesh is not yet.
        ASSERT_EQ(runtime->GetScene().Name(), "Yard");
        EXPECT_FALSE(nav->Mesh().IsBaked());
        ++framesWhileBaking;
        if (progressSeen.empty() || progressSeen.back() != load->progress)
            progressSeen.push_back(load->progress);
        if (!destinationAsked) {
            // Game code asks for a path before there is a mesh: the request waits for it.
            NavAgent* soldier = runtime->GetScene().Find("/Soldier")->Get<NavAgent>();
            EXPECT_TRUE(soldier->SetDestination({-20, 0, 20}));
            EXPECT_TRUE(soldier->PathPending());
            destinationAsked = true;
        }
    }
    EXPECT_FALSE(load->failed);
    EXPECT_EQ(load->progress, 1.0f);
    EXPECT_GE(framesWhileBaking, 2) << "the main thread ran no frames while the worker baked";
    ASSERT_GE(progressSeen.size(), 2u) << "the load's progress stood still during the bake";
    for (size_t i = 0; i < progressSeen.size(); ++i) {
        EXPECT_GE(progressSeen[i], 0.9f);
        EXPECT_LT(progressSeen[i], 1.0f);
        if (i > 0) {
            EXPECT_GT(progressSeen[i], progressSeen[i - 1]);
        }
    }
    EXPECT_TRUE(log.Contains("in the background"));
    ASSERT_TRUE(nav->Mesh().IsBaked());
    EXPECT_FALSE(nav->BakingInBackground());
    EXPECT_TRUE(fs::exists(dataDir + "/cache/navigation/yard.navmesh")) << "the worker's bake was not kept";

    // The mesh is the one of the level, and the soldier's waiting request is planned on it: round the
    // wall's open end.
    NavAgent* soldier = runtime->GetScene().Find("/Soldier")->Get<NavAgent>();
    EXPECT_FALSE(nav->Mesh().ClosestPoint({0, 0, 0}, {0.2f, 0.5f, 0.2f})) << "the wall's foot is walkable";
    for (int frame = 0; frame < 60 && soldier->PathPending(); ++frame)
        runtime->RunFrames(1);
    EXPECT_TRUE(soldier->HasPath());
    EXPECT_GT(soldier->RemainingDistance(), 80.0f) << "the path does not go round the wall";
}

TEST_F(NavBackground, SceneLeftWhileItsBakeRunsCallsTheBakeOffAndEndsTheLoad) {
    auto load = runtime->LoadSceneInBackground("Yard");
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!nav->BakingInBackground() && !load->done) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the bake never started";
        runtime->RunFrames(1);
    }
    ASSERT_FALSE(load->done) << "the bake ended within the frame it started in";
    ASSERT_TRUE(runtime->LoadSceneNow("Empty"));
    EXPECT_TRUE(load->done) << "a load whose scene was replaced never ended";
    EXPECT_FALSE(load->failed);
    EXPECT_FALSE(nav->BakingInBackground());
    runtime->RunFrames(3);
    EXPECT_FALSE(nav->Mesh().IsBaked()) << "the called-off bake landed in the next scene";
    EXPECT_FALSE(fs::exists(dataDir + "/cache/navigation/yard.navmesh")) << "a called-off bake was kept";
}

TEST_F(NavBackground, LoadAtOnceBakesInPlace) {
    ASSERT_TRUE(runtime->LoadSceneNow("Yard"));
    EXPECT_FALSE(nav->BakingInBackground());
    EXPECT_TRUE(nav->Mesh().IsBaked()) << "a load at once came back without its mesh";
}

}  // namespace
