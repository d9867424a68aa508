// Renders a small scene through OpenGL (run under Xvfb with Mesa's software rasteriser) and checks the
// screenshot's pixels: lit meshes and their shadow, a particle effect, a gradient label from a UI draw
// list, the glitch effect tearing rows sideways, each post effect only when it is on, copies of one mesh
// drawn together, and the same picture through an OpenGL ES 3.0 context as through desktop OpenGL.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/DecalProjector.h"
#include "engine/render/GlitchEffect.h"
#include "engine/render/Image.h"
#include "engine/render/MeshView.h"
#include "engine/render/Module.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SunLight.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

using namespace engine;
using namespace engine::render;

namespace {

constexpr int kWidth = 640, kHeight = 360;

struct Rgb {
    int r, g, b;
};

class GlScene : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; the CI runs this under xvfb-run";
        Start(false);
    }

    // A fresh runtime with a window, through desktop OpenGL 3.3 or OpenGL ES 3.0, and the scene.
    void Start(bool gles) {
        rt.reset();
        RuntimeOptions ro;
        ro.headless = false;
        rt = std::make_unique<Runtime>(ro);
        RegisterRenderComponents(rt->Types());
        RenderOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.vsync = false;
        options.resizable = false;
        options.quality = 5;
        options.gles = gles;
        InstallRender(*rt, options);
        rs = rt->GetSystem<RenderSystem>();
        ASSERT_FALSE(rs->Headless()) << "the window or " << (gles ? "GL ES 3.0" : "GL 3.3")
                                     << " context did not open";
        ASSERT_EQ(rs->ScreenSize(), Vec2(kWidth, kHeight));
        Build();
    }

    MeshView* Box(const char* name, Vec3 pos, Vec3 size, Vec4 color) {
        SceneObject* o = rt->GetScene().CreateObject(name);
        o->SetPosition(pos);
        auto* m = o->Add<MeshView>();
        m->parts = {{"box", size, {0, 0, 0}, {0, 0, 0}, color}};
        return m;
    }

    void Build() {
        Scene& s = rt->GetScene();
        SceneObject* camObj = s.CreateObject("Camera");
        camObj->SetPosition({0, 1.5f, -12});
        camera = camObj->Add<Camera>();
        camera->fieldOfView = 60;
        camera->videoFeed = true;
        SceneObject* sunObj = s.CreateObject("Sun");
        sunObj->SetRotation(LookRotation(SafeNormalize(Vec3(0.5f, -1, 0.6f))));
        sun = sunObj->Add<SunLight>();
        Box("Ground", {0, -0.1f, 0}, {60, 0.2f, 60}, {0.35f, 0.5f, 0.25f, 1});
        red = Box("Red", {-3, 1, 0}, {2, 2, 2}, {0.8f, 0.1f, 0.1f, 1});
        Box("Blue", {3, 1, 0}, {2, 2, 2}, {0.1f, 0.2f, 0.8f, 1});

        SceneObject* fx = s.CreateObject("Fire");
        fx->SetPosition({0, 4.5f, 0});
        fire = fx->Add<ParticleEmitter>();
        fire->startColor = {1, 0.45f, 0.05f, 1};
        fire->startSpeed = 0;
        fire->startSize = 1.2f;
        fire->startLifetime = 100;
        fire->emissionRate = 0;
        fire->radius = 0.3f;
        fire->bursts = {{0, 12}};

        glitch = s.CreateObject("FPV PP")->Add<GlitchEffect>();

        // A blood mark on the ground between the boxes, projected straight down.
        SceneObject* mark = s.CreateObject("Blood");
        mark->SetPosition({0, 0.1f, -3});
        mark->SetEulerAngles({90, 0, 0});
        decal = mark->Add<DecalProjector>();
        decal->size = {2, 2, 0.5f};

        // The kill-feed label: white at the top fading to yellow at the bottom, as the UI would build it.
        label.vertices = {{{20, 20}, {0, 0}, {1, 1, 1, 1}},
                          {{220, 20}, {0, 0}, {1, 1, 1, 1}},
                          {{220, 70}, {0, 0}, {1, 0.9f, 0, 1}},
                          {{20, 70}, {0, 0}, {1, 0.9f, 0, 1}}};
        label.indices = {0, 1, 2, 0, 2, 3};
        label.commands = {{0, {0, 0, 1e9f, 1e9f}, 0, 6}};
        rs->AddScreenLayer([this](Vec2) { return &label; });
    }

    Image Shot(const std::string& name) {
        std::string path =
            (std::filesystem::temp_directory_path() / ("strikefeed_render_" + name + ".png")).string();
        rs->RequestScreenshot(path);
        rt->Frame(1.0f / 60);
        Image img;
        std::string error;
        EXPECT_TRUE(Image::LoadPng(path, img, &error)) << error;
        if (!std::getenv("STRIKEFEED_KEEP_SHOTS")) std::remove(path.c_str());
        return img;
    }
    // The pixel where a world point lands, in the picture's top-down rows.
    static Rgb At(const Image& img, int x, int yTop) {
        const uint8_t* p = img.At(std::clamp(x, 0, img.width - 1), std::clamp(yTop, 0, img.height - 1));
        return {p[0], p[1], p[2]};
    }
    Rgb AtWorld(const Image& img, Vec3 world) {
        Vec3 s = camera->WorldToScreen(world);
        return At(img, static_cast<int>(s.x), img.height - 1 - static_cast<int>(s.y));
    }
    static int Brightness(Rgb c) { return c.r + c.g + c.b; }
    // Left edge of the red box in one row: the first red pixel (judged on red and blue only, since the
    // colour drift moves the green channel).
    static int RedEdge(const Image& img, int row) {
        for (int x = 0; x < img.width; ++x) {
            Rgb c = At(img, x, row);
            if (c.r > 110 && c.b < 70 && c.r > c.b + 60) return x;
        }
        return -1;
    }

    std::unique_ptr<Runtime> rt;
    RenderSystem* rs = nullptr;
    Camera* camera = nullptr;
    SunLight* sun = nullptr;
    MeshView* red = nullptr;
    ParticleEmitter* fire = nullptr;
    DecalProjector* decal = nullptr;
    GlitchEffect* glitch = nullptr;
    ui::DrawList label;
};

}  // namespace

TEST_F(GlScene, LitMeshesShadowParticlesAndLabelAppearWhereExpected) {
    rt->Frame(1.0f / 60);
    Image img = Shot("clean");
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);

    // Not blank: many distinct colours.
    std::set<int> colours;
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4) {
            Rgb c = At(img, x, y);
            colours.insert((c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8));
        }
    EXPECT_GT(colours.size(), 20u) << "the picture came out (nearly) one flat colour";

    // The boxes show their own colours, and their sunlit faces are brighter than those turned away.
    Rgb redFront = AtWorld(img, {-3, 1, -1});
    EXPECT_GT(redFront.r, redFront.g + 40) << "the red box is not red on screen";
    EXPECT_GT(redFront.r, redFront.b + 40);
    Rgb blueFront = AtWorld(img, {3, 1, -1});
    EXPECT_GT(blueFront.b, blueFront.r + 40) << "the blue box is not blue on screen";
    Rgb sky = At(img, kWidth / 2, 5);
    EXPECT_GT(sky.b, sky.r) << "the sky gradient should be blue-ish at the top";

    // The ground in the red box's shadow is darker than open ground at the same depth.
    Vec3 sunDir = sun->Object().Forward();
    Vec3 top(-3, 1.0f, 0);
    Vec3 shadowed = top + sunDir * ((0.0f - top.y) / sunDir.y);
    Rgb inShadow = AtWorld(img, shadowed);
    Rgb open = AtWorld(img, shadowed + Vec3(-4, 0, 0));
    EXPECT_LT(Brightness(inShadow) + 40, Brightness(open))
        << "the sun casts no visible shadow behind the box";

    // The fire's billboards show orange against the sky.
    Rgb flame = AtWorld(img, fire->Object().Position());
    EXPECT_GT(flame.r, 200) << "the particle effect is missing";
    EXPECT_GT(flame.r, flame.b + 80);

    // The decal darkens the ground it is projected on, in its own colour, and not beside it.
    Rgb mark = AtWorld(img, {0, 0, -3}), beside = AtWorld(img, {0, 0, -5});
    EXPECT_GT(mark.r, mark.g + 10) << "the blood decal should tint the ground red";
    EXPECT_LT(Brightness(mark) + 100, Brightness(beside)) << "the blood decal is missing";
    EXPECT_EQ(rs->Stats().decals, 1);

    // The label's gradient: white at its top, yellow at its bottom.
    Rgb labelTop = At(img, 120, 22), labelBottom = At(img, 120, 68);
    EXPECT_GT(labelTop.b, 220) << "the label's top should be white";
    EXPECT_GT(labelBottom.r, 220);
    EXPECT_LT(labelBottom.b, 40) << "the label's bottom should be yellow";

    EXPECT_GT(rs->Stats().meshes, 2);
    EXPECT_EQ(rs->Stats().particles, 12);
}

TEST_F(GlScene, FullGlitchTearsRowsSidewaysButLeavesTheUiAlone) {
    rt->time.timeScale = 0;  // the same scene in both pictures
    rt->Frame(1.0f / 60);
    Image clean = Shot("before");
    glitch->SetAll(1);
    Image torn = Shot("glitch");

    // Rows across the red box: its left edge is one straight line without the glitch.
    Vec3 a = camera->WorldToScreen({-4, 1.6f, -1}), b = camera->WorldToScreen({-4, 0.4f, -1});
    int rowTop = clean.height - 1 - static_cast<int>(a.y),
        rowBottom = clean.height - 1 - static_cast<int>(b.y);
    ASSERT_LT(rowTop, rowBottom);
    int cleanMin = 1 << 30, cleanMax = -1, tornMin = 1 << 30, tornMax = -1, tornRows = 0;
    for (int row = rowTop; row <= rowBottom; ++row) {
        int e = RedEdge(clean, row);
        ASSERT_GE(e, 0) << "row " << row << " should cross the red box";
        cleanMin = std::min(cleanMin, e), cleanMax = std::max(cleanMax, e);
    }
    // The rolling picture moves the box up or down, so judge every row that still shows red.
    for (int row = 0; row < torn.height; ++row) {
        int e = RedEdge(torn, row);
        if (e < 0 || e > torn.width / 2) continue;
        ++tornRows;
        tornMin = std::min(tornMin, e), tornMax = std::max(tornMax, e);
    }
    EXPECT_LE(cleanMax - cleanMin, 2) << "without the glitch the box's edge should be straight";
    ASSERT_GT(tornRows, 5) << "the red box vanished from the glitched picture";
    EXPECT_GT(tornMax - tornMin, 10) << "at full strength the glitch should tear rows sideways";

    Rgb labelTop = At(torn, 120, 22), labelBottom = At(torn, 120, 68);
    EXPECT_GT(labelTop.b, 220) << "the UI is drawn after the glitch and must stay clean";
    EXPECT_LT(labelBottom.b, 40);
}

TEST_F(GlScene, TheGlitchDistortsOnlyAVideoFeedCamerasPicture) {
    // The observation drone's camera takes over after a strike near a jammer: its picture is clean
    // although the FPV feed's glitch is still at full strength.
    rt->time.timeScale = 0;
    glitch->SetAll(1);
    glitch->SetVignette(1);
    rt->Frame(1.0f / 60);
    Image clean = Shot("nofeed-before");
    SceneObject* observer = rt->GetScene().CreateObject("Observation Camera");
    observer->SetPosition(camera->Object().Position());
    Camera* overview = observer->Add<Camera>();
    overview->fieldOfView = camera->fieldOfView;
    overview->priority = camera->priority + 1;
    camera->videoFeed = false;  // judge the straight edge first without the feed, then with the overview
    Image plain = Shot("nofeed-plain");
    camera->videoFeed = true;
    Image seen = Shot("nofeed-overview");

    Vec3 a = camera->WorldToScreen({-4, 1.6f, -1}), b = camera->WorldToScreen({-4, 0.4f, -1});
    int rowTop = seen.height - 1 - static_cast<int>(a.y), rowBottom = seen.height - 1 - static_cast<int>(b.y);
    ASSERT_LT(rowTop, rowBottom);
    for (const Image* img : {&plain, &seen}) {
        int lo = 1 << 30, hi = -1;
        for (int row = rowTop; row <= rowBottom; ++row) {
            int e = RedEdge(*img, row);
            ASSERT_GE(e, 0) << "row " << row << " should cross the red box";
            lo = std::min(lo, e), hi = std::max(hi, e);
        }
        EXPECT_LE(hi - lo, 2) << "a camera that is no video feed showed the jammed feed's tearing";
    }
    // Nor does the weak-link vignette darken its corners.
    EXPECT_GT(Brightness(At(seen, 2, 2)), Brightness(At(clean, 2, 2)) + 30)
        << "the overview's corners are darkened by the feed's vignette";
}

// With no effect on, the picture reaches the window by a plain copy: it must be the scene itself, as the
// effect programs' own copy of it would show it, at full and at reduced render scale.
TEST_F(GlScene, WithNoEffectOnThePictureIsTheSceneUnchanged) {
    rt->time.timeScale = 0;
    // At full scale with no decal to read the depth, the plain picture is drawn straight into the window;
    // otherwise it is copied there from the scene's target.
    struct Case {
        int level;
        bool decal;
    } cases[] = {{5, true}, {0, true}, {5, false}};
    for (const Case& c : cases) {
        const int level = c.level;
        SCOPED_TRACE(std::string("decal ") + (c.decal ? "on" : "off"));
        decal->Object().SetActive(c.decal);
        rs->SetQualityLevel(level);
        glitch->SetAll(0);
        rt->Frame(1.0f / 60);
        Image copied = Shot("plain-copy" + std::to_string(level));
        glitch->SetVerticalJump(1e-6f);  // the tearing program, moving nothing
        Image shaded = Shot("plain-shaded" + std::to_string(level));
        ASSERT_EQ(copied.pixels.size(), shaded.pixels.size());
        long total = 0;
        int worst = 0;
        for (size_t i = 0; i < copied.pixels.size(); ++i) {
            int d = std::abs(copied.pixels[i] - shaded.pixels[i]);
            total += d;
            worst = std::max(worst, d);
        }
        double mean = static_cast<double>(total) / static_cast<double>(copied.pixels.size());
        EXPECT_LT(mean, 1.0) << "quality " << level << ": the copied picture is not the scene";
        if (level == 5) {
            EXPECT_LE(worst, 1) << "at full scale the copy must match pixel for pixel";
        }
    }
}

// Each effect alone shows itself and nothing of the others: the tearing bends the red box's straight
// edge, the vignette darkens the corners, the grain roughens the smooth sky.
TEST_F(GlScene, EachPostEffectShowsOnlyItself) {
    rt->time.timeScale = 0;
    struct Case {
        const char* name;
        float tear, vignette, grain;
    };
    const Case cases[] = {
        {"none", 0, 0, 0}, {"tear", 1, 0, 0}, {"vignette", 0, 1, 0}, {"grain", 0, 0, 1}, {"all", 1, 1, 1}};
    Vec3 a = camera->WorldToScreen({-4, 1.6f, -1}), b = camera->WorldToScreen({-4, 0.4f, -1});
    int rowTop = kHeight - 1 - static_cast<int>(a.y), rowBottom = kHeight - 1 - static_cast<int>(b.y);
    ASSERT_LT(rowTop, rowBottom);
    Image plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glitch->SetAll(c.tear);
        glitch->SetVignette(c.vignette);
        glitch->SetGrain(c.grain);
        rt->Frame(1.0f / 60);
        Image img = Shot(std::string("effect-") + c.name);

        // Tearing: the spread of the box's left edge over the rows it spans.
        int lo = 1 << 30, hi = -1;
        for (int row = 0; row < img.height; ++row) {
            if (c.tear == 0 && (row < rowTop || row > rowBottom)) continue;
            int e = RedEdge(img, row);
            if (e < 0 || e > img.width / 2) continue;
            lo = std::min(lo, e), hi = std::max(hi, e);
        }
        if (c.tear > 0) {
            EXPECT_GT(hi - lo, 10) << "the tearing did not bend the box's edge";
            continue;  // the rolling picture moves the sky; the corners below would judge the scene
        }
        ASSERT_GE(hi, 0) << "the red box is missing";
        EXPECT_LE(hi - lo, 2) << "the box's edge is torn although no tearing is on";

        // Against the picture with nothing on (the first case): the mean sky in the top-left corner
        // (over a patch, so the grain averages out), and how much neighbouring sky pixels differ.
        if (plain.pixels.empty()) plain = img;
        auto corner = [](const Image& im) {
            int sum = 0;
            for (int y = 30; y < 50; ++y)
                for (int x = 0; x < 20; ++x)
                    sum += Brightness(At(im, x, y));
            return sum / 400;
        };
        int dark = corner(plain) - corner(img);
        if (c.vignette > 0)
            EXPECT_GT(dark, 100) << "the vignette did not darken the picture's corner";
        else
            EXPECT_LE(std::abs(dark), 20) << "the picture's corner is darkened although no vignette is on";
        int rough = 0;
        for (int x = 260; x < 380; ++x)
            rough = std::max(rough, std::abs(Brightness(At(img, x + 1, 40)) - Brightness(At(img, x, 40))));
        if (c.grain > 0)
            EXPECT_GT(rough, 40) << "the grain did not roughen the sky";
        else
            EXPECT_LE(rough, 3) << "the sky is grainy although no grain is on";
    }
}

// A caster out of sight still throws its shadow into the picture: a 12 m pillar left of the view, whose
// shadow falls across the ground in view.
TEST_F(GlScene, AShadowFallsIntoViewFromACasterOutOfSight) {
    rt->time.timeScale = 0;
    const Vec3 base(-22, 0, 0);
    Box("Pillar", base + Vec3(0, 6, 0), {1, 12, 1}, {0.6f, 0.6f, 0.6f, 1});
    Image img = Shot("pillar");
    // Along the shadow, 90 % of the way from the foot to the tip (where the pillar's top lands).
    const Vec3 sunDir = sun->Object().Forward();
    const Vec3 tip = base + Vec3(0, 12, 0) + sunDir * (12 / -sunDir.y);
    const Vec3 shadowed = base + (tip - base) * 0.9f;
    ASSERT_TRUE(camera->WorldToScreen(shadowed).x > 20) << "the shadow should lie inside the picture";
    EXPECT_LT(Brightness(AtWorld(img, shadowed)) + 40, Brightness(AtWorld(img, shadowed + Vec3(2, 0, 0))))
        << "the pillar out of sight casts no shadow into view";
}

// Copies of one mesh with one material go in one instanced draw, in the shadow map and on screen: each copy
// still shows at its own place, and a copy whose material differs keeps its own colour.
TEST_F(GlScene, CopiesOfOneMeshShareOneDrawAndEachShowsInItsOwnPlace) {
    rt->time.timeScale = 0;
    Shot("copies-without");
    const int without = rs->Stats().drawCalls;
    const Vec4 yellow{0.9f, 0.8f, 0.1f, 1}, cyan{0.1f, 0.8f, 0.8f, 1};
    const float xs[] = {-6, -4.5f, 0, 4.5f, 6};
    std::vector<MeshView*> copies;
    for (float x : xs) {
        MeshView* m = Box("Copy", {x, 3.2f, -4}, {1, 1, 1}, {1, 1, 1, 1});
        m->material.color = x == 0 ? cyan : yellow;
        copies.push_back(m);
    }
    Image img = Shot("copies");
    // One shadow draw for all five (the shadow map ignores colour), one for the yellow four, one for the
    // cyan one.
    EXPECT_EQ(rs->Stats().drawCalls, without + 3);
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE("copy at x = " + std::to_string(xs[i]));
        Rgb c = AtWorld(img, copies[i]->Object().Position() + Vec3(0, 0, -0.5f));
        if (xs[i] == 0) {
            EXPECT_GT(c.b, c.r + 40) << "the cyan copy lost its own colour";
        } else {
            EXPECT_GT(c.r, c.b + 40) << "a yellow copy is missing from its place";
            EXPECT_GT(c.g, c.b + 40);
        }
    }
}

// Detail with a draw distance shows up close and is left out beyond it, measured from the camera to the
// nearest point of its bounds.
TEST_F(GlScene, DetailBeyondItsDrawDistanceIsLeftOut) {
    rt->time.timeScale = 0;
    const Vec4 yellow{0.9f, 0.8f, 0.1f, 1};
    MeshView* tuft = Box("Tuft", {0, 3.5f, -2}, {1, 1, 1}, yellow);
    tuft->drawDistance = 12;  // at z = -2 its bounds come within 9.3 m of the camera, at 2.5 within 13.8
    struct Case {
        float z;
        bool shown;
    } cases[] = {{-2, true}, {2.5f, false}, {-5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("box at z = " + std::to_string(c.z));
        tuft->Object().SetPosition({0, 3.5f, c.z});
        Image img = Shot("draw-distance");
        Rgb at = AtWorld(img, tuft->Object().Position() + Vec3(0, 0, -0.5f));
        const bool yellowThere = at.r > at.b + 40 && at.g > at.b + 40;
        EXPECT_EQ(yellowThere, c.shown);
    }
}

// A round part far away is drawn with half its sides, where the two outlines lie within a pixel: a 1 m
// post of 16 sides seen from 8 m has all 64 triangles, from 40 m the 32 of its far mesh.
TEST_F(GlScene, FarRoundPartsAreDrawnWithFewerSides) {
    rt->time.timeScale = 0;
    Shot("far-without");
    const int without = rs->Stats().triangles;
    MeshView* post = Box("Post", {0, 1, 0}, {1, 2, 1}, {0.9f, 0.8f, 0.1f, 1});
    post->parts[0].shape = "cylinder";
    post->parts[0].segments = 16;
    struct Case {
        float distance;
        int triangles;
    } cases[] = {{8, 64}, {40, 32}, {8, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE("post " + std::to_string(c.distance) + " m away");
        post->Object().SetPosition({0, 1.5f, -12 + c.distance});
        Image img = Shot("far");
        EXPECT_EQ(rs->Stats().triangles - without, c.triangles);
        Rgb at = AtWorld(img, post->Object().Position() + Vec3(0, 0, -0.5f));
        EXPECT_GT(at.r, at.b + 40) << "the post is drawn either way";
    }
}

TEST_F(GlScene, QualityLevelsSwitchAtRunTime) {
    for (int level : {0, 2, 5}) {
        rs->SetQualityLevel(level);
        Image img = Shot("quality" + std::to_string(level));
        EXPECT_EQ(img.width, kWidth) << "the screenshot keeps the window size at every quality level";
        Rgb redFront = AtWorld(img, {-3, 1, -1});
        EXPECT_GT(redFront.r, redFront.b + 40) << "quality " << level;
    }
}

TEST_F(GlScene, DeveloperOverlayDrawsOverThePicture) {
    Image plain = Shot("plain");
    rs->SetOverlayVisible(true);
    rt->Frame(1.0f / 60);  // the overlay sizes itself on its first frame
    Image overlay = Shot("overlay");
    Rgb before = At(plain, 230, 110), after = At(overlay, 230, 110);  // panel, clear of text
    EXPECT_LT(Brightness(after) + 60, Brightness(before))
        << "the F3 overlay's dark panel should cover the sky";
    EXPECT_GT(rs->Stats().drawCalls, 3);
}

TEST_F(GlScene, AnOpenGlEsContextDrawsTheSamePictureAsDesktopOpenGl) {
    // Every pass at once: lit and shadowed boxes, particles, the decal, the feed's colour drift and
    // vignette, and a screen label. The two dialects may round a little differently, nothing more.
    // Each emitter seeds its own generator from a process-wide sequence, so the second runtime's fire
    // would scatter differently: all its particles start alike at its centre instead.
    auto look = [this] {
        fire->radius = 0;
        fire->variation = 0;
        glitch->SetVignette(0.6f);
        glitch->SetColorDrift(0.3f);
    };
    look();
    Image desktop = Shot("desktop");
    Start(true);
    look();
    Image embedded = Shot("embedded");
    ASSERT_EQ(embedded.width, desktop.width);
    ASSERT_EQ(embedded.height, desktop.height);
    constexpr int kTolerance = 6;  // per channel, out of 255
    int worst = 0, off = 0;
    for (int y = 0; y < desktop.height; ++y)
        for (int x = 0; x < desktop.width; ++x) {
            Rgb a = At(desktop, x, y), b = At(embedded, x, y);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            worst = std::max(worst, d);
            if (d > kTolerance) ++off;
        }
    EXPECT_EQ(off, 0) << "pixels further apart than " << kTolerance << ": " << off << ", the worst by "
                      << worst;
    // And the picture is the scene, not two blank frames that agree.
    EXPECT_GT(AtWorld(embedded, {-3, 1, -1}).r, 110);
    EXPECT_GT(AtWorld(embedded, {3, 1, -1}).b, 110);
}
