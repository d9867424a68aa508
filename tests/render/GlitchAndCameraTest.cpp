/*
 * Checks the limits of the glitch strengths, the camera's mapping between world and screen, the
 * choice of the rendering camera, and render settings, all without a window. The projection tests
 * share a fixture that installs rendering first and then places one camera, so pixel positions can
 * be worked out by hand. The remaining tests build their own runtime or compare the quality
 * presets directly. Several checks rely on a frame having run, or on the current camera being
 * looked up again after each change.
 */
#include <gtest/gtest.h>

#include "RenderTestUtil.h"

#include <cmath>
#include <limits>

#include "engine/render/Camera.h"
#include "engine/render/GlitchEffect.h"
#include "engine/render/Module.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Runtime.h"

using namespace engine;
using namespace engine::render;

// NaN needs its own row: comparisons with it are false, so a clamp built from plain less-than
// tests can let it through. Here it must become 0, while infinity becomes 1.
TEST(Glitch, EveryStrengthIsClampedToZeroOne) {
    Runtime rt{rendertest::Headless()};
    auto* g = rt.GetScene().CreateObject("FPV PP")->Add<GlitchEffect>();
    struct Case {
        float in, out;
    } cases[] = {{-0.5f, 0},
                 {0, 0},
                 {0.35f, 0.35f},
                 {1, 1},
                 {7, 1},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 1}};
    // One effect is reused for all rows, so each setter must overwrite what the previous row left.
    // All four fields are read back to catch a setter without a clamp.
    for (const Case& c : cases) {
        g->SetScanLineJitter(c.in);
        g->SetVerticalJump(c.in);
        g->SetHorizontalShake(c.in);
        g->SetColorDrift(c.in);
        for (float v : {g->scanLineJitter, g->verticalJump, g->horizontalShake, g->colorDrift})
            EXPECT_EQ(v, c.out) << "jamming strength " << c.in;
    }
    // Written straight into the fields (scene data, a careless formula): clamped by the next frame.
    g->scanLineJitter = 3;
    // Direct writes bypass the setters, so the values stay out of range until the frame below
    // runs.
    g->colorDrift = -1;
    rt.RunFrames(1);
    EXPECT_EQ(g->scanLineJitter, 1);
    EXPECT_EQ(g->colorDrift, 0);
    g->SetAll(0);
    EXPECT_FALSE(g->AnyActive()) << "zeroed at drone start, the picture must be clean";
}

namespace {
// The camera stands at (10, 5, 0) looking along +z. With a 90 degree vertical view, half the
// visible height equals the distance, since tan 45 is 1, which keeps the expected pixels easy to
// derive.
class Projection : public ::testing::Test {
protected:
    void SetUp() override {
        InstallRender(rt);  // headless: screen size from the options
        SceneObject* o = rt.GetScene().CreateObject("Camera");
        o->SetPosition({10, 5, 0});
        cam = o->Add<Camera>();
        cam->fieldOfView = 90;
    }
    Runtime rt{rendertest::Headless()};
    Camera* cam = nullptr;
};
}  // namespace

TEST_F(Projection, WorldToScreenUsesBottomLeftPixelsLikeTouches) {
    Vec2 screen = cam->ScreenSize();
    // The expected pixels below are worked out for this size, so a mismatch ends the test at once.
    ASSERT_EQ(screen, Vec2(1920, 1080)) << "headless screen size should match engine/input's";
    struct Case {
        Vec3 world;
        Vec3 screen;
    } cases[] = {
        {{10, 5, 20}, {960, 540, 20}},    // straight ahead: the centre
        {{10, 25, 20}, {960, 1080, 20}},  // 45 degrees up at a 90 degree vertical view: the top edge
        {{10, -15, 20}, {960, 0, 20}},    // the bottom edge
        {{10 + 20 * 16.0f / 9, 5, 20}, {1920, 540, 20}},  // right edge at this aspect
    };
    // At distance 20 the view reaches 20 units up: y = 25 gives pixel 1080 and y = -15 gives 0.
    // Sideways it reaches 20 * 16 / 9, about 35.6 units, which gives x = 1920. The z result is the
    // distance along the view, not a depth buffer value.
    for (const Case& c : cases) {
        Vec3 s = cam->WorldToScreen(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 0.05) << "x of " << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.y, c.screen.y, 0.05) << "y of " << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.z, c.screen.z, 1e-3);
    }
    // Only the sign is tested; it is what callers have to look at before using x and y.
    EXPECT_LT(cam->WorldToScreen({10, 5, -5}).z, 0) << "a point behind the camera must say so";
}

// Turning about all three axes, roll included, exposes a wrong rotation order or a missing inverse
// that a straight camera would hide.
TEST_F(Projection, ScreenToWorldInvertsWorldToScreenWhenTurned) {
    cam->Object().SetEulerAngles({15, 200, 5});
    cam->fieldOfView = 100;
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(-30, 2, -60), Vec3(12, 40, -90)}) {
        Vec3 s = cam->WorldToScreen(p);
        // Points behind the camera are left out of the round trip.
        if (s.z <= 0) continue;
        Vec3 back = cam->ScreenToWorld(s);
        // A fixed error in pixels grows into a larger world error with distance, so the tolerance
        // scales with depth: 0.6 units at a depth of 60.
        EXPECT_NEAR(glm::distance(back, p), 0, 1e-2 * s.z);
    }
    Vec3 dir = cam->ScreenRayDirection(cam->ScreenSize() * 0.5f);
    EXPECT_NEAR(glm::dot(dir, cam->Object().Forward()), 1, 1e-4) << "the centre ray is the view direction";
}

// The fixture's camera keeps its default priority and acts as the fallback. The two ways of
// dropping out are tested in turn: the camera's own flag, then the object it sits on.
TEST_F(Projection, TheActiveCameraWithTheHighestPriorityRenders) {
    auto* a = rt.GetScene().CreateObject("Drone Camera")->Add<Camera>();
    a->priority = 5;
    auto* b = rt.GetScene().CreateObject("Menu Camera")->Add<Camera>();
    b->priority = 9;
    EXPECT_EQ(Camera::Current(rt.GetScene()), b);
    b->active = false;
    EXPECT_EQ(Camera::Current(rt.GetScene()), a) << "an inactive camera must not render";
    a->Object().SetActive(false);
    EXPECT_EQ(Camera::Current(rt.GetScene()), cam) << "a camera on a hidden object must not render";
}

TEST(RenderHeadless, NoWindowButQualityAndScreenshotsAnswer) {
    Runtime rt{rendertest::Headless()};
    RenderOptions options;
    // A middle level shows that the start value comes from the options and is not one of the two
    // ends.
    options.quality = 3;
    InstallRender(rt, options);
    auto* rs = rt.GetSystem<RenderSystem>();
    ASSERT_NE(rs, nullptr);
    EXPECT_TRUE(rs->Headless());
    EXPECT_EQ(rs->GetWindow(), nullptr);
    EXPECT_EQ(rs->QualityLevelIndex(), 3);
    // Levels run from 0 to 5, and requests outside are clamped instead of refused: 9 gives 5 and
    // -2 gives 0.
    rs->SetQualityLevel(9);
    EXPECT_EQ(rs->QualityLevelIndex(), 5);
    rs->SetQualityLevel(-2);
    EXPECT_EQ(rs->QualityLevelIndex(), 0);
    EXPECT_FALSE(rs->Quality().shadows);
    rs->RequestScreenshot("/nonexistent/shot.png");
    EXPECT_FALSE(rs->ScreenshotPending()) << "headless runs have nothing to capture";
    rt.RunFrames(3);
}

TEST(QualityPresets, BetterLevelsNeverCostLess) {
    // Comparing each level with its neighbour is enough to order all six. Equal values pass, so a
    // setting may stay the same across levels.
    for (int l = 1; l <= 5; ++l) {
        QualityLevel lo = QualityLevel::Preset(l - 1), hi = QualityLevel::Preset(l);
        EXPECT_GE(hi.resolutionScale, lo.resolutionScale) << l;
        EXPECT_GE(hi.particleBudget, lo.particleBudget) << l;
        EXPECT_GE(hi.shadowMapSize, lo.shadowMapSize) << l;
    }
    EXPECT_FALSE(QualityLevel::Preset(0).shadows);
    EXPECT_TRUE(QualityLevel::Preset(5).shadows);
}
