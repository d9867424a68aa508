// Steady headless frame cost of "Training Range" as the game ships it, and with its target vehicles
// copied to free, nearly level spots on the range's ground so there are 4 and 16 times as many. Each copy
// starts where the shipped target would: cloned right after the load, before the first frame. The range is
// run for a while first so parked vehicles settle and the loop vehicles are under way; the figure is the
// median of a few timed runs. Beside it, the physics step alone in the same scene, and the same runtime with
// no scene at all, for the fixed cost of a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/targets/Vehicle.h"
#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Shape.h"
#include "engine/physics/TerrainShape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace {

constexpr float kFrame = 0.02f;
constexpr float kSpacing = 16;            // grid of candidate spots, metres
constexpr float kClearRadius = 8;         // nothing but the ground within this of a spot
constexpr float kRouteClearance = 25;     // keep the loop road and the soldiers' beat open
constexpr float kDropHeight = 100;        // above the highest hill
constexpr float kLevelReach = 6;          // the ground is sampled this far round a spot, metres
constexpr float kLevelTolerance = 0.05f;  // and may rise or fall this much there, metres

struct Range {
    std::unique_ptr<engine::Runtime> rt;
    int targets = 0;
    bool ok = false;

    explicit Range(int multiple) {
        engine::log::SetEchoLevel(engine::LogLevel::Error);
        char dir[] = "/tmp/strikefeed-bench-XXXXXX";
        engine::RuntimeOptions o;
        o.contentDir = STRIKEFEED_BENCH_CONTENT_DIR;
        o.dataDir = mkdtemp(dir) ? dir : "";
        o.headlessFrameTime = kFrame;
        rt = std::make_unique<engine::Runtime>(o);
        app::RegisterAllComponents(rt->Types());
        app::ModuleOptions m;
        m.headless = true;
        m.dataDir = o.dataDir;
        if (!app::InstallModules(*rt, m)) return;
        if (!rt->LoadSceneNow("Training Range")) {
            std::fprintf(stderr, "no \"Training Range\" scene\n");
            return;
        }
        engine::Scene& scene = rt->GetScene();
        std::vector<engine::SceneObject*> originals;
        for (auto& root : scene.Roots())
            if (root->Get<game::Vehicle>()) originals.push_back(root.get());
        targets = int(originals.size());
        if (multiple > 1 && !Multiply(originals, multiple)) return;
        rt->RunFrames(400);  // parked vehicles settle, the loop vehicles get under way
        ok = true;
    }

    bool Multiply(const std::vector<engine::SceneObject*>& originals, int multiple) {
        engine::Scene& scene = rt->GetScene();
        auto* physics = rt->GetSystem<engine::PhysicsWorld>();
        physics->SyncNow();
        std::vector<engine::Vec3> keepOpen;
        for (const char* path : {"/Loop Route", "/Soldiers/Route", "/Soldiers"})
            if (engine::SceneObject* o = scene.Find(path))
                for (auto& c : o->Children())
                    keepOpen.push_back(c->Position());
        std::vector<engine::Vec3> spots;
        for (float x = -280; x <= 280; x += kSpacing)
            for (float z = -280; z <= 280; z += kSpacing) {
                bool open = std::all_of(keepOpen.begin(), keepOpen.end(), [&](engine::Vec3 p) {
                    return std::hypot(p.x - x, p.z - z) > kRouteClearance;
                });
                if (!open) continue;
                // On level ground, as the shipped column stands: the range has hills, and a copy put at
                // the height of the flat would start inside one and fall through it for ever, or on a
                // slope roll away and never come to rest.
                auto groundAt = [&](float gx, float gz) -> std::optional<float> {
                    auto hit = physics->Raycast(engine::Vec3(gx, kDropHeight, gz), engine::Vec3(0, -1, 0));
                    if (!hit || !dynamic_cast<engine::TerrainShape*>(hit->shape)) return std::nullopt;
                    return hit->point.y;
                };
                auto ground = groundAt(x, z);
                if (!ground) continue;
                bool level = true;
                for (float dx : {-kLevelReach, 0.0f, kLevelReach})
                    for (float dz : {-kLevelReach, 0.0f, kLevelReach}) {
                        auto y = groundAt(x + dx, z + dz);
                        level = level && y && std::fabs(*y - *ground) <= kLevelTolerance;
                    }
                if (!level) continue;
                engine::Vec3 at(x, *ground + 0.02f, z);
                auto found = physics->OverlapSphere(at + engine::Vec3(0, kClearRadius, 0), kClearRadius);
                bool bare = std::all_of(found.begin(), found.end(), [](engine::Shape* s) {
                    return dynamic_cast<engine::TerrainShape*>(s) != nullptr;
                });
                if (bare) spots.push_back(at);
            }
        size_t need = originals.size() * size_t(multiple - 1);
        if (spots.size() < need) {
            std::fprintf(stderr, "only %zu free spots for %zu copies\n", spots.size(), need);
            return false;
        }
        size_t next = 0;
        for (int k = 1; k < multiple; ++k)
            for (engine::SceneObject* o : originals)
                scene.Clone(*o, spots[next++], o->Rotation());
        targets = int(originals.size()) * multiple;
        return true;
    }

    double SteadyFrameMs() {
        return MedianMs([&] { rt->Frame(kFrame); });
    }
    // The physics world's own share: its step alone, the rest of the frame left out.
    double PhysicsStepMs() {
        auto* physics = rt->GetSystem<engine::PhysicsWorld>();
        return MedianMs([&] { physics->Step(kFrame); });
    }

    template <class F>
    static double MedianMs(F&& f) {
        std::vector<double> ms;
        for (int r = 0; r < 5; ++r) {
            auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < 200; ++i)
                f();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                200);
        }
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
};

void BM_TrainingRangeFrame(benchmark::State& state) {
    Range range(int(state.range(0)));
    if (!range.ok) {
        state.SkipWithError("Training Range did not load");
        return;
    }
    for (auto _ : state)
        range.rt->Frame(kFrame);
    state.counters["targets"] = range.targets;
}
BENCHMARK(BM_TrainingRangeFrame)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_EmptyRuntimeFrame(benchmark::State& state) {
    engine::log::SetEchoLevel(engine::LogLevel::Error);
    engine::RuntimeOptions o;
    o.contentDir = STRIKEFEED_BENCH_CONTENT_DIR;
    o.headlessFrameTime = kFrame;
    engine::Runtime rt(o);
    app::RegisterAllComponents(rt.Types());
    app::InstallModules(rt, app::ModuleOptions{});
    for (auto _ : state)
        rt.Frame(kFrame);
}
BENCHMARK(BM_EmptyRuntimeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    double perTarget = 0;
    for (int multiple : {1, 4, 16}) {
        Range range(multiple);
        if (!range.ok) {
            std::fprintf(stderr, "Training Range at %dx its targets could not be set up\n", multiple);
            return 1;
        }
        double ms = range.SteadyFrameMs();
        double step = range.PhysicsStepMs();
        std::printf(
            "Training Range, %dx its targets (%d targets): %.4f ms a frame, physics step alone %.4f ms\n",
            multiple, range.targets, ms, step);
        perTarget = ms * 1000 / range.targets;
    }
    std::printf("frame cost per target at 16x: %.2f us\n", perTarget);
    benchmark::Shutdown();
    return 0;
}
