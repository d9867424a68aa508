// bench_render: three of the game's own scenes in a 1280x720 window at quality levels 0 (the default), 2
// and 5 (High), with the software rasteriser on two threads and on many: "Training Range" flown with the
// scripted climb-and-turn input (take-off, climb, a right turn), "Mission Village" with its first drone
// launched from the overview and flown the same way, and the "Menu" over its hangar. Each run is a fresh
// game process, so every level starts the same flight from the pad; the figure is the median of a few
// runs of the frames drawn between the second and the seventh second. The last line is the two-thread
// frame rate at the default quality of the first scene measured (Training Range unless --scene names
// another). `--all` adds every other scene a player enters: the other missions and free play flown like
// the village, the dropper missions started from their briefing and climbed, the match map over its
// overview (no room joined) and the vehicle range from its first seat.
//
// Needs an X display: xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_render
// (LIBGL_ALWAYS_SOFTWARE=1 is set for the runs unless the environment already says otherwise).
// `--many N` sets the thread count of the second figure (every hardware thread by default), for a
// machine whose other cores are busy; `--scene NAME` measures one scene only (any of `--all`'s).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/scene/Runtime.h"

namespace {

constexpr double kFrom = 2, kTo = 7;  // seconds of the flight measured
constexpr int kRuns = 3;
constexpr int kLevels[] = {0, 2, 5};

struct BenchScene {
    const char* name;
    const char* input;  // the scripted input of the run, or null
    bool always;        // measured without --all
};
const BenchScene kScenes[] = {
    {"Training Range", STRIKEFEED_BENCH_FLIGHT, true},
    {"Mission Village", STRIKEFEED_BENCH_LAUNCH_FLIGHT, true},
    {"Menu", nullptr, true},
    {"Mission Field", STRIKEFEED_BENCH_LAUNCH_FLIGHT, false},
    {"Mission Woods", STRIKEFEED_BENCH_LAUNCH_FLIGHT, false},
    {"Mission Line", STRIKEFEED_BENCH_LAUNCH_FLIGHT, false},
    {"Freeplay 1", STRIKEFEED_BENCH_LAUNCH_FLIGHT, false},
    {"Dropper Field", STRIKEFEED_BENCH_DROPPER_FLIGHT, false},
    {"Dropper Village", STRIKEFEED_BENCH_DROPPER_FLIGHT, false},
    {"Multiplayer 1", nullptr, false},
    {"Vehicle Range", nullptr, false},
};

// One run: the game in a window at `level`; prints "frames-per-second draw-calls meshes triangles".
int Fly(const BenchScene& scene, int level) {
    engine::log::SetEchoLevel(engine::LogLevel::Error);
    char dir[] = "/tmp/strikefeed-bench-render-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    // The settings menu's graphics choice, which the range applies as it starts: 0, 1, 2 are levels 0, 2, 5.
    const int choice = level >= 5 ? 2 : level >= 2 ? 1 : 0;
    std::ofstream(std::string(dir) + "/preferences.json")
        << "{\"version\": 1, \"values\": {\"Graphics\": {\"type\": \"int\", \"value\": " << choice << "}}}\n";
    engine::RuntimeOptions o;
    o.headless = false;
    o.contentDir = STRIKEFEED_BENCH_CONTENT_DIR;
    o.dataDir = dir;
    int status = 1;
    {
        engine::Runtime rt(o);
        app::RegisterAllComponents(rt.Types());
        app::ModuleOptions m;
        m.headless = false;
        m.dataDir = dir;
        if (scene.input) m.inputFile = scene.input;
        auto* rs = app::InstallModules(rt, m) ? rt.GetSystem<engine::render::RenderSystem>() : nullptr;
        if (!rs || rs->Headless() || !rs->GetWindow()) {
            std::fprintf(stderr, "bench_render: no window or GL context\n");
        } else if (rt.LoadSceneNow(scene.name)) {
            rs->GetWindow()->SetVsync(false);
            rt.Frame(1.0f / 60);
            rs->SetQualityLevel(level);
            int frames = 0;
            double start = 0, end = 0;
            auto last = std::chrono::steady_clock::now();
            while (rt.time.unscaledTime < kTo && !rt.QuitRequested()) {
                auto now = std::chrono::steady_clock::now();
                float dt = std::chrono::duration<float>(now - last).count();
                last = now;
                rt.Frame(std::min(dt, 0.1f));
                double t = rt.time.unscaledTime;
                if (t >= kFrom) {
                    if (frames == 0) start = t;
                    end = t;
                    ++frames;
                }
            }
            if (frames > 1 && end > start) {
                const engine::render::FrameStats& st = rs->Stats();
                std::printf("%.2f %d %d %d\n", (frames - 1) / (end - start), st.drawCalls, st.meshes,
                            st.triangles);
                status = 0;
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}

struct Result {
    double fps = 0;
    int drawCalls = 0, meshes = 0, triangles = 0;
};

bool RunChild(const std::string& self, int threads, int scene, int level, Result& out) {
    std::string cmd = "LP_NUM_THREADS=" + std::to_string(threads) + " '" + self + "' --fly " +
                      std::to_string(scene) + " " + std::to_string(level);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char line[256] = {};
    bool got = std::fgets(line, sizeof line, p) != nullptr;
    int rc = pclose(p);
    return got && rc == 0 &&
           std::sscanf(line, "%lf %d %d %d", &out.fps, &out.drawCalls, &out.meshes, &out.triangles) == 4;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int kSceneCount = static_cast<int>(std::size(kScenes));
    if (argc == 4 && std::strcmp(argv[1], "--fly") == 0) {
        int scene = std::atoi(argv[2]);
        if (scene < 0 || scene >= kSceneCount) return 1;
        return Fly(kScenes[scene], std::atoi(argv[3]));
    }
    int many = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    std::string only;
    bool all = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--all") == 0) {
            all = true;
        } else if (i + 1 < argc && std::strcmp(argv[i], "--many") == 0) {
            many = std::max(1, std::atoi(argv[++i]));
        } else if (i + 1 < argc && std::strcmp(argv[i], "--scene") == 0) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_render [--many THREADS] [--scene NAME] [--all]\n");
            return 2;
        }
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(
            stderr,
            "bench_render needs an X display; run: xvfb-run -a -s \"-screen 0 1280x720x24\" bench_render\n");
        return 1;
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::error_code ec;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) self = argv[0];
    double headline = -1;
    const char* headlineScene = kScenes[0].name;
    for (int scene = 0; scene < kSceneCount; ++scene) {
        if (only.empty() ? !all && !kScenes[scene].always : only != kScenes[scene].name) continue;
        for (int threads : {2, many}) {
            for (int level : kLevels) {
                std::vector<Result> runs;
                for (int r = 0; r < kRuns; ++r) {
                    Result res;
                    if (!RunChild(self, threads, scene, level, res)) {
                        std::fprintf(stderr, "bench_render: %s at quality %d on %d threads failed\n",
                                     kScenes[scene].name, level, threads);
                        return 1;
                    }
                    runs.push_back(res);
                }
                std::sort(runs.begin(), runs.end(),
                          [](const Result& a, const Result& b) { return a.fps < b.fps; });
                const Result& median = runs[runs.size() / 2];
                std::printf(
                    "%s, quality %d, %2d threads: %6.1f frames per second (runs %.1f to %.1f; "
                    "%d draw calls, %d meshes, %d triangles in the last frame)\n",
                    kScenes[scene].name, level, threads, median.fps, runs.front().fps, runs.back().fps,
                    median.drawCalls, median.meshes, median.triangles);
                std::fflush(stdout);
                if (headline < 0 && threads == 2 && level == 0) {
                    headline = median.fps;
                    headlineScene = kScenes[scene].name;
                }
            }
        }
    }
    if (headline < 0) {
        std::fprintf(stderr, "bench_render: no scene called %s\n", only.c_str());
        return 2;
    }
    std::printf("%s at the default quality on 2 threads: %.1f frames per second\n", headlineScene, headline);
    return 0;
}
