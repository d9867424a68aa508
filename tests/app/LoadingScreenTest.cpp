// The loading screen over a background scene load: it names the scene and its bar follows the load, it
// goes with the old scene, and a failed load leaves the player where they were with the reason on screen.
#include <gtest/gtest.h>

#include <chrono>

#include "app/LoadingScreen.h"
#include "app/Modules.h"
#include "engine/nav/Module.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Module.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Widget.h"

using namespace engine;

namespace {

class LoadingScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::RegisterAllComponents(rt.Types());
        rt.AddSystem(std::make_unique<app::LoadingScreen>(rt));
        ASSERT_TRUE(rt.LoadSceneNow("Sample"));
    }

    // Runs frames until the load is over, with a deadline on the wall clock (the files are read on a
    // worker thread).
    template <class Check>
    void RunUntilDone(const std::shared_ptr<SceneLoadOperation>& load, Check&& eachFrame) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!load->done) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the load never finished";
            float before = load->progress;
            rt.Frame(rt.Options().headlessFrameTime);
            if (!load->done) eachFrame(before);
        }
    }

    SceneObject* Screen() { return rt.GetScene().Find("/Loading Screen"); }
    std::string Text(const char* path) {
        SceneObject* o = Screen() ? Screen()->Find(path) : nullptr;
        auto* label = o ? o->Get<ui::TextLabel>() : nullptr;
        return label ? label->text : "<none>";
    }

    Runtime rt{RuntimeOptions{.headless = true, .contentDir = STRIKEFEED_CONTENT_DIR}};
};

}  // namespace

TEST_F(LoadingScreenTest, NamesTheSceneAndItsBarFollowsTheLoadUntilTheSceneTakesOver) {
    auto load = rt.LoadSceneInBackground("Vehicle Lineup");
    int shown = 0;
    RunUntilDone(load, [&](float progress) {
        ASSERT_TRUE(Screen()) << "no loading screen while the load runs";
        ++shown;
        EXPECT_EQ(Text("Panel/Scene Name"), "Vehicle Lineup");
        auto* fill = Screen()->Find("Panel/Bar/Fill")->Get<ui::Widget>();
        EXPECT_EQ(fill->anchorMax.x, progress);
        EXPECT_EQ(Text("Panel/Percent"), std::to_string(static_cast<int>(std::lround(progress * 100))) + "%");
    });
    EXPECT_GT(shown, 0);
    EXPECT_EQ(rt.GetScene().Name(), "Vehicle Lineup");
    rt.Frame(rt.Options().headlessFrameTime);
    EXPECT_FALSE(Screen()) << "the screen goes with the scene it was shown over";
}

TEST_F(LoadingScreenTest, AFailedLoadStaysInTheSceneAndShowsWhyUntilTheNoticeTimesOut) {
    struct Case {
        const char* scene;
        std::string reason;
    };
    rt.Content().AddScene("Broken", Json::parse(R"({"scene": "Broken", "objects": [
        {"template": "No Such Template", "name": "Ghost"}]})"));
    for (const Case& c :
         {Case{"Broken", "No Such Template"}, Case{"Nowhere", "no scene named \"Nowhere\""}}) {
        auto load = rt.LoadSceneInBackground(c.scene);
        RunUntilDone(load, [](float) {});
        rt.Frame(rt.Options().headlessFrameTime);
        EXPECT_TRUE(load->failed) << c.scene;
        EXPECT_EQ(rt.GetScene().Name(), "Sample") << c.scene;
        ASSERT_TRUE(Screen()) << c.scene;
        EXPECT_EQ(Text("Panel/Title"), "THE SCENE DID NOT LOAD");
        EXPECT_NE(Text("Panel/Reason").find(c.reason), std::string::npos) << Text("Panel/Reason");
        EXPECT_TRUE(Screen()->Find("Panel/Reason")->ActiveSelf());
        EXPECT_FALSE(Screen()->Find("Panel/Bar")->ActiveSelf());
        rt.RunSeconds(app::LoadingScreen::kNoticeSeconds + 0.1);
        EXPECT_FALSE(Screen()) << c.scene << ": the notice stays too long";
    }
}

TEST_F(LoadingScreenTest, WhileTheNewScenesNavigationIsBakedTheScreenStaysOverItAndItsBarKeepsMoving) {
    // No data folder and no shipped mesh: the soldier's scene must bake once it is in.
    engine::InstallPhysics(rt);
    engine::NavSystem& nav = engine::InstallNav(rt);
    rt.Content().AddScene("Wide Yard", Json::parse(R"({"scene": "Wide Yard", "objects": [
        {"name": "Ground", "position": [0, -0.1, 0], "components": [{"type": "BoxShape", "size": [240, 0.2, 240]}]},
        {"name": "Soldier", "components": [{"type": "NavAgent"}]}]})"));
    auto load = rt.LoadSceneInBackground("Wide Yard");
    int overTheNewScene = 0;
    bool switched = false;
    float last = 0;
    RunUntilDone(load, [&](float progress) {
        if (rt.GetScene().Name() != "Wide Yard") return;
        ASSERT_TRUE(nav.BakingInBackground());
        // The switch comes at the end of a frame; the next one puts the screen up before it draws.
        if (!switched) {
            switched = true;
            return;
        }
        ASSERT_TRUE(Screen()) << "the new scene shows without its mesh and without the loading screen";
        ++overTheNewScene;
        EXPECT_EQ(Text("Panel/Scene Name"), "Wide Yard");
        EXPECT_EQ(Screen()->Find("Panel/Bar/Fill")->Get<ui::Widget>()->anchorMax.x, progress);
        EXPECT_GE(progress, last);
        last = progress;
    });
    EXPECT_GT(overTheNewScene, 0) << "the bake ended within the frame of the switch";
    EXPECT_TRUE(nav.Mesh().IsBaked());
    rt.Frame(rt.Options().headlessFrameTime);
    EXPECT_FALSE(Screen()) << "the screen outlived the load";
}
