// Cost of one frame of a scene with 2 000 objects, each with one trivial component that has a per-frame
// and a per-step hook (one physics step per frame). Beside it, the same hooks called from a plain loop,
// so the figure can be read against the bare cost of the virtual calls on this machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "engine/scene/Runtime.h"

namespace {

class Trivial : public engine::Component {
public:
    float acc = 0;
    void OnFrame() override { acc += Time().deltaTime; }
    void OnPhysicsStep() override { acc -= 0.5f * Time().deltaTime; }
};

constexpr int kObjects = 2000;

struct World {
    engine::Runtime rt{engine::RuntimeOptions{.headless = true, .headlessFrameTime = 0.02f}};
    std::vector<Trivial*> comps;
    World() {
        for (int i = 0; i < kObjects; ++i) {
            engine::SceneObject* o = rt.GetScene().CreateObject("Object " + std::to_string(i));
            comps.push_back(o->Add<Trivial>());
        }
        rt.RunFrames(2);  // first-frame hooks out of the way
    }
};

void BM_Frame(benchmark::State& state) {
    World w;
    for (auto _ : state)
        w.rt.Frame(0.02f);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_PlainHookLoop(benchmark::State& state) {
    World w;
    std::vector<engine::Component*> comps(w.comps.begin(), w.comps.end());
    for (auto _ : state) {
        for (auto* c : comps)
            c->OnPhysicsStep();
        for (auto* c : comps)
            c->OnFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainHookLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Headline: the median of a few timed runs of 500 frames.
    World w;
    std::vector<double> ms;
    for (int r = 0; r < 7; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 500; ++i)
            w.rt.Frame(0.02f);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 500);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("frame: %.4f ms\n", ms[ms.size() / 2]);
    benchmark::Shutdown();
    return 0;
}
