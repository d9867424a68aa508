// Cost of one 20 ms step of the busiest mission scene with every vehicle driving: "Mission Line" with
// all three missions' maps switched on (ten vehicles, their soldiers and jammers), each vehicle given a
// looped route round where it stands. Headless, so a frame is physics and game logic only.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Scripts/targets/TankVehicle.h"
#include "Scripts/targets/VehicleAI.h"
#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace {

struct Battlefield {
    engine::Runtime* rt = nullptr;
    int vehicles = 0;
    Battlefield() {
        engine::log::SetEchoLevel(engine::LogLevel::Error);
        char dir[] = "/tmp/strikefeed-bench-XXXXXX";
        engine::RuntimeOptions o;
        o.contentDir = STRIKEFEED_BENCH_CONTENT_DIR;
        o.dataDir = mkdtemp(dir) ? dir : "";
        o.headlessFrameTime = 0.02f;
        rt = new engine::Runtime(o);
        app::RegisterAllComponents(rt->Types());
        app::ModuleOptions m;
        m.headless = true;
        m.dataDir = o.dataDir;
        app::InstallModules(*rt, m);
        if (!rt->LoadSceneNow("Mission Line")) std::fprintf(stderr, "no \"Mission Line\" scene\n");
        engine::Scene& scene = rt->GetScene();
        if (engine::SceneObject* maps = scene.Find("/Maps"))
            for (auto& map : maps->Children()) {
                map->SetActive(true);
                // Loops of the other missions' vehicles cross the convoy's line, which would end the mission.
                if (engine::SceneObject* line = map->Find("Defensive Line")) line->SetActive(false);
            }
        rt->RunFrames(2);
        auto loop = [&](engine::SceneObject& v) {
            std::vector<engine::Handle<engine::SceneObject>> route;
            engine::Vec3 c = v.Position() + v.RightDir() * 20.0f;
            for (int k = 1; k <= 8; ++k) {
                float a = 2 * engine::kPi * k / 8;
                engine::SceneObject* wp = scene.CreateObject("Bench Waypoint");
                wp->SetPosition(c + engine::Vec3(-20 * std::cos(a), 0.6f, 20 * std::sin(a)));
                route.push_back(wp->Self());
            }
            return route;
        };
        for (auto* ai : scene.FindComponents<game::VehicleAI>(true)) {
            ai->waypoints = loop(ai->Object());
            ++vehicles;
        }
        for (auto* tank : scene.FindComponents<game::TankVehicle>(true)) {
            tank->ISDRIVABLE = false;
            tank->waypoints = loop(tank->Object());
            ++vehicles;
        }
        rt->RunFrames(100);  // everybody under way
    }
};

Battlefield& Field() {
    static Battlefield f;
    return f;
}

void BM_MissionStep(benchmark::State& state) {
    Battlefield& f = Field();
    for (auto _ : state)
        f.rt->Frame(0.02f);
    state.counters["vehicles"] = f.vehicles;
}
BENCHMARK(BM_MissionStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Headline: the median of a few timed runs of 250 steps.
    Battlefield& f = Field();
    std::vector<double> ms;
    for (int r = 0; r < 5; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 250; ++i)
            f.rt->Frame(0.02f);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 250);
    }
    std::sort(ms.begin(), ms.end());
    // Proof that they drive: the mean speed of the vehicles at the end.
    float speed = 0;
    int moving = 0;
    for (auto* ai : f.rt->GetScene().FindComponents<game::VehicleAI>())
        speed += ai->CurrentSpeed, ++moving;
    for (auto* tank : f.rt->GetScene().FindComponents<game::TankVehicle>())
        speed += tank->CurrentSpeed, ++moving;
    std::printf("mission step with %d vehicles driving (%d active, mean speed %.1f m/s): %.4f ms\n",
                f.vehicles, moving, moving ? speed / moving : 0.0f, ms[ms.size() / 2]);
    benchmark::Shutdown();
    return 0;
}
