// bench_render: a field of 300 composed meshes and 2000 particles at 1280x720 at quality levels 0, 2 and 5,
// with the post pass copying the picture and with the weak-link vignette and grain on, against an empty
// clear-and-swap loop in the same window and run. Needs an X display (run it under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1 on a machine without a GPU; LP_NUM_THREADS sets the rasteriser's threads).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/GlitchEffect.h"
#include "engine/render/MeshView.h"
#include "engine/render/Module.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SunLight.h"
#include "engine/render/Window.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

using namespace engine;
using namespace engine::render;

namespace {

// Only the difference between two calls has a meaning, since the steady clock's starting point is
// arbitrary.
double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BuildScene(Scene& s) {
    SceneObject* cam = s.CreateObject("Camera");
    cam->SetPosition({0, 40, -80});
    cam->SetEulerAngles({25, 0, 0});
    cam->Add<Camera>()->fieldOfView = 70;
    s.CreateObject("Sun")->Add<SunLight>()->Object().SetRotation(
        LookRotation(SafeNormalize(Vec3(0.4f, -1, 0.5f))));

    SceneObject* ground = s.CreateObject("Ground");
    ground->Add<MeshView>()->parts = {
        {"box", {400, 1, 400}, {0, -0.5f, 0}, {0, 0, 0}, {0.42f, 0.5f, 0.3f, 1}}};
    // 299 vehicles of three kinds on a grid, each a few parts, as templates would describe them.
    std::vector<MeshPart> kinds[3] = {
        {{"box", {3.4f, 1.2f, 6.8f}, {0, 0.9f, 0}, {0, 0, 0}, {0.29f, 0.33f, 0.13f, 1}},
         {"cylinder", {2.2f, 0.8f, 2.2f}, {0, 1.9f, 0}, {0, 0, 0}, {0.33f, 0.37f, 0.16f, 1}},
         {"cylinder", {0.15f, 4.5f, 0.15f}, {0, 1.9f, 2.6f}, {90, 0, 0}, {0.2f, 0.2f, 0.2f, 1}}},
        {{"box", {2.5f, 1.6f, 5.5f}, {0, 1.2f, 0}, {0, 0, 0}, {0.76f, 0.69f, 0.5f, 1}},
         {"cylinder", {1, 0.4f, 1}, {-1.3f, 0.5f, 1.8f}, {0, 0, 90}, {0.1f, 0.1f, 0.1f, 1}},
         {"cylinder", {1, 0.4f, 1}, {1.3f, 0.5f, 1.8f}, {0, 0, 90}, {0.1f, 0.1f, 0.1f, 1}}},
        {{"capsule", {0.5f, 1.8f, 0.4f}, {0, 0.9f, 0}, {0, 0, 0}, {0.35f, 0.4f, 0.25f, 1}},
         {"sphere", {0.3f, 0.3f, 0.3f}, {0, 1.9f, 0}, {0, 0, 0}, {0.2f, 0.22f, 0.15f, 1}}},
    };
    for (int i = 0; i < 299; ++i) {
        SceneObject* o = s.CreateObject("Vehicle");
        // Integer remainder and quotient pick column and row before scaling, centred on the
        // origin: i = 0 lands at x -99, z -72 and i = 298 at x 99, z 72. The 299 fill 23 columns
        // by 13 rows exactly, and the ground makes 300 meshes.
        o->SetPosition({(i % 23 - 11) * 9.0f, 0, (i / 23 - 6) * 12.0f});
        o->SetEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
        o->Add<MeshView>()->parts = kinds[i % 3];
    }
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = s.CreateObject("Smoke");
        o->SetPosition({-45.0f + i * 30, 2, 0});
        o->SetEulerAngles({-90, 0, 0});
        auto* e = o->Add<ParticleEmitter>();
        e->maxParticles = 500;
        // A single burst of 500 at time 0 does all the emitting, and the million-second lifetime
        // outlasts the run, so four emitters hold a steady 2000 particles. Short lifetimes would
        // let the load fall between measurements.
        e->emissionRate = 0;
        e->bursts = {{0, 500}};
        e->looping = false;
        e->duration = 1;
        e->startLifetime = 1e6f;
        e->startSpeed = 1;
        e->radius = 6;
        e->startColor = {0.15f, 0.14f, 0.13f, 0.6f};
        e->startSize = 2;
    }
}

}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(
            stderr,
            "bench_render needs an X display; run: xvfb-run -a -s \"-screen 0 1280x720x24\" bench_render\n");
        return 1;
    }
    RuntimeOptions ro;
    ro.headless = false;
    Runtime rt(ro);
    RegisterRenderComponents(rt.Types());
    RenderOptions options;
    // With vsync on, the scene and the empty loop could both be held to the display's refresh
    // rate, and their ratio would say little about rendering cost.
    options.vsync = false;
    options.resizable = false;
    InstallRender(rt, options);
    auto* rs = rt.GetSystem<RenderSystem>();
    // A window was asked for above, but the render system can still end up headless. The loops
    // below need a real window to draw into and swap.
    if (rs->Headless()) {
        std::fprintf(stderr, "bench_render: no window or GL context\n");
        return 1;
    }
    BuildScene(rt.GetScene());
    auto* link = rt.GetScene().CreateObject("Feed")->Add<GlitchEffect>();
    Camera::Current(rt.GetScene())->videoFeed = true;

    const double budget = 2.0;  // seconds per measurement
    // Ten untimed frames come first, so the cost of settings just changed stays out of the figure.
    // The last frame can overrun the budget, so the count is divided by the time really elapsed:
    // 121 frames in 2.02 s give 59.9. The simulation gets a fixed 1/60 s however long a frame
    // took.
    auto measure = [&] {
        for (int i = 0; i < 10; ++i)
            rt.Frame(1.0f / 60);
        int frames = 0;
        double start = Seconds();
        while (Seconds() - start < budget) {
            rt.Frame(1.0f / 60);
            ++frames;
        }
        return frames / (Seconds() - start);
    };
    double sceneFps = 0;
    for (int level : {0, 2, 5}) {
        rs->SetQualityLevel(level);
        // Both effects are cleared here because the previous level left them on.
        link->SetVignette(0);
        link->SetGrain(0);
        double plain = measure();
        link->SetVignette(0.6f);
        link->SetGrain(0.3f);
        double weak = measure();
        std::printf("quality %d: %.1f frames per second, %.1f with vignette and grain\n", level, plain, weak);
        // The list of levels must keep 5, otherwise sceneFps stays 0 and the final ratio divides
        // by it.
        if (level == 5) sceneFps = plain;
    }
    // Read before the empty loop and after the last measurement, which ran at quality 5 with
    // vignette and grain on.
    const FrameStats& st = rs->Stats();
    std::printf("scene: %d meshes drawn, %d triangles, %d particles, %d draw calls\n", st.meshes,
                st.triangles, st.particles, st.drawCalls);

    int empty = 0;
    double start = Seconds();
    while (Seconds() - start < budget) {
        // Scene rendering may leave another framebuffer bound, and the clear has to reach the
        // window's own buffer. This loop bypasses the runtime, so no game or render systems run in
        // it.
        gl::glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::glClearColor(0.2f, 0.3f, 0.4f, 1);
        gl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        rs->GetWindow()->Swap();
        ++empty;
    }
    double emptyFps = empty / (Seconds() - start);
    std::printf("scene frames per second at quality 5: %.1f\n", sceneFps);
    std::printf("empty clear-and-swap frames per second: %.1f\n", emptyFps);
    // Tells how many empty frames fit in the time of one scene frame: 2000 against 100 frames per
    // second gives 20.00 x, and a lower ratio means a cheaper scene.
    std::printf("ratio: %.2f x\n", emptyFps / sceneFps);
    return 0;
}
