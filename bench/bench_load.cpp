// Every scene of the shipped content loaded to its first frame, headless, the way the game enters it
// from another scene: the load itself (its navigation mesh included) and one frame. The first round runs
// with an empty data folder, so every scene with navigation agents bakes its mesh; the later rounds
// find it kept in the data folder, as every start after the first does. The figure per scene is the
// median of the later rounds; the headline is the slowest of those.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace {

constexpr int kRounds = 6;  // the first one cold

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
    engine::log::SetEchoLevel(engine::LogLevel::Error);
    char dir[] = "/tmp/strikefeed-bench-load-XXXXXX";
    if (!mkdtemp(dir)) {
        std::fprintf(stderr, "bench_load: no temporary data folder\n");
        return 1;
    }
    engine::RuntimeOptions o;
    o.contentDir = STRIKEFEED_BENCH_CONTENT_DIR;
    o.dataDir = dir;
    engine::Runtime rt(o);
    app::RegisterAllComponents(rt.Types());
    app::ModuleOptions m;
    m.headless = true;
    m.dataDir = o.dataDir;
    if (!app::InstallModules(rt, m)) {
        std::fprintf(stderr, "bench_load: the game's modules did not install\n");
        return 1;
    }
    std::vector<std::string> scenes = rt.Content().SceneNames();
    if (scenes.empty()) {
        std::fprintf(stderr, "bench_load: no scenes in %s\n", STRIKEFEED_BENCH_CONTENT_DIR);
        return 1;
    }
    std::map<std::string, double> cold;
    std::map<std::string, std::vector<double>> warm;
    for (int round = 0; round < kRounds; ++round)
        for (const std::string& name : scenes) {
            auto t0 = std::chrono::steady_clock::now();
            if (!rt.LoadSceneNow(name)) {
                std::fprintf(stderr, "bench_load: the scene \"%s\" did not load\n", name.c_str());
                return 1;
            }
            rt.RunFrames(1);
            double ms = Ms(t0);
            if (round == 0)
                cold[name] = ms;
            else
                warm[name].push_back(ms);
        }
    double slowest = 0;
    std::string slowestName;
    for (const std::string& name : scenes) {
        std::vector<double>& v = warm[name];
        std::sort(v.begin(), v.end());
        double median = v[v.size() / 2];
        std::printf("%-22s %7.1f ms to the first frame (first load, nothing kept: %.1f ms)\n",
                    ("\"" + name + "\"").c_str(), median, cold[name]);
        if (median > slowest) {
            slowest = median;
            slowestName = name;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::printf("the slowest is \"%s\"\n", slowestName.c_str());
    std::printf("slowest scene load: %.0f ms\n", slowest);
    return 0;
}
