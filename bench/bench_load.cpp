// Every scene of the shipped content loaded to its first frame, headless, the way the game enters it
// from another scene: the load itself (its navigation mesh included) and one frame. The first round runs
// with an empty data folder, as a first start does; the five after it find whatever the first one kept
// in the data folder, as every later start does. The scenes with soldiers read their navigation meshes
// from the files shipped beside their scenes in both. The figure per scene is the first round and the
// median of the later ones; the headline is the slowest of all of them.
//
// Each load is taken apart: expanding the scene's data (its templates), building its objects (and tearing
// the old scene down), activating them (their creation hooks), the physics world taking in the new
// shapes (and its first step), getting the navigation mesh (reading the shipped file, or a bake) and the
// rest of the first frame. The expansion is timed on its own just before the load, which expands again.
//
// Last, every scene with soldiers is loaded in the background twice: as shipped, and from a copy of the
// content without its shipped meshes and with an empty data folder, so its mesh is baked on the worker.
// The longest frame the main thread ran meanwhile, side by side, shows whether the bake held it up.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Runtime.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 6;  // the first one with an empty data folder

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Timestamps of one load, noted by two systems: one added before the game's modules and one after, so
// their scene hooks run before and after everyone else's.
struct Marks {
    Clock::time_point activating, activated, physicsIn, navIn;
};

class FirstProbe : public engine::System {
public:
    FirstProbe(engine::Runtime& rt, Marks& marks) : rt_(rt), marks_(marks) {}
    void BeforeSceneActivation(engine::Scene&) override { marks_.activating = Clock::now(); }
    void OnSceneLoaded(engine::Scene&) override {
        marks_.activated = Clock::now();
        // The world would take the new shapes in at the navigation's gathering or the first step; done
        // here its share is measured apart from the navigation's.
        if (auto* physics = rt_.GetSystem<engine::PhysicsWorld>()) physics->SyncNow();
        marks_.physicsIn = Clock::now();
    }

private:
    engine::Runtime& rt_;
    Marks& marks_;
};

class LastProbe : public engine::System {
public:
    explicit LastProbe(Marks& marks) : marks_(marks) {}
    void OnSceneLoaded(engine::Scene&) override { marks_.navIn = Clock::now(); }

private:
    Marks& marks_;
};

struct Parts {
    double total = 0, expand = 0, build = 0, activate = 0, physics = 0, nav = 0, frame = 0;
};

std::string MakeTempDir(const char* pattern) {
    std::string dir = std::string("/tmp/") + pattern + "-XXXXXX";
    if (!mkdtemp(dir.data())) return {};
    return dir;
}

struct Game {
    std::unique_ptr<engine::Runtime> rt;
    Marks marks;
};

bool MakeGame(Game& g, const std::string& contentDir, const std::string& dataDir) {
    engine::RuntimeOptions o;
    o.contentDir = contentDir;
    o.dataDir = dataDir;
    g.rt = std::make_unique<engine::Runtime>(o);
    app::RegisterAllComponents(g.rt->Types());
    g.rt->AddSystem(std::make_unique<FirstProbe>(*g.rt, g.marks));
    app::ModuleOptions m;
    m.headless = true;
    m.dataDir = dataDir;
    if (!app::InstallModules(*g.rt, m)) return false;
    g.rt->AddSystem(std::make_unique<LastProbe>(g.marks));
    return true;
}

bool Load(Game& g, const std::string& name, Parts& p) {
    engine::Runtime& rt = *g.rt;
    std::vector<engine::Json> objects;
    std::vector<engine::ContentError> errors;
    auto e0 = Clock::now();
    rt.Content().ExpandScene(name, objects, errors);
    p.expand = Ms(e0, Clock::now());
    objects.clear();

    auto t0 = Clock::now();
    if (!rt.LoadSceneNow(name)) return false;
    auto t1 = Clock::now();
    rt.RunFrames(1);
    auto t2 = Clock::now();
    const Marks& m = g.marks;
    p.total = Ms(t0, t2);
    p.build = std::max(0.0, Ms(t0, m.activating) - p.expand);
    p.activate = Ms(m.activating, m.activated);
    p.physics = Ms(m.activated, m.physicsIn) + rt.time.physicsMilliseconds;
    p.nav = Ms(m.physicsIn, m.navIn);
    p.frame = Ms(m.navIn, t1) + Ms(t1, t2) - rt.time.physicsMilliseconds;
    return true;
}

void PrintParts(const char* label, const Parts& p) {
    std::printf(
        "    %-9s %7.1f ms = expand %5.1f + build %5.1f + activate %5.1f + physics %5.1f + nav %6.1f"
        " + frame %5.1f\n",
        label, p.total, p.expand, p.build, p.activate, p.physics, p.nav, p.frame);
}

// A background load from another scene, as the menu starts one, with the frames a real game would run
// meanwhile; false when it did not finish.
struct Background {
    double ms = 0, longestFrame = 0;
    int frames = 0;
};
bool LoadInBackground(Game& g, const std::string& name, Background& b) {
    engine::Runtime& rt = *g.rt;
    rt.LoadSceneNow("Sample");
    auto start = Clock::now();
    auto load = rt.LoadSceneInBackground(name);
    while (!load->done && Ms(start, Clock::now()) < 60000) {
        auto f0 = Clock::now();
        rt.RunFrames(1);
        b.longestFrame = std::max(b.longestFrame, Ms(f0, Clock::now()));
        ++b.frames;
        // A frame of the real game takes at least this long; the workers run meanwhile.
        std::this_thread::sleep_until(f0 + std::chrono::milliseconds(16));
    }
    // And the scene's first frame after the load, which a load that ends with its switch has not run yet.
    if (load->done) {
        auto f0 = Clock::now();
        rt.RunFrames(1);
        b.longestFrame = std::max(b.longestFrame, Ms(f0, Clock::now()));
        ++b.frames;
    }
    b.ms = Ms(start, Clock::now());
    return load->done && !load->failed && rt.GetSystem<engine::NavSystem>()->Mesh().IsBaked();
}

// The content folder as shipped but without its navigation meshes, so every scene with soldiers bakes.
bool CopyWithoutMeshes(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec) return false;
    for (auto it = fs::recursive_directory_iterator(to, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".navmesh") fs::remove(it->path(), ec);
    return !ec;
}

}  // namespace

int main() {
    engine::log::SetEchoLevel(engine::LogLevel::Error);
    const std::string dataDir = MakeTempDir("strikefeed-bench-load");
    if (dataDir.empty()) {
        std::fprintf(stderr, "bench_load: no temporary data folder\n");
        return 1;
    }
    Game game;
    if (!MakeGame(game, STRIKEFEED_BENCH_CONTENT_DIR, dataDir)) {
        std::fprintf(stderr, "bench_load: the game's modules did not install\n");
        return 1;
    }
    std::vector<std::string> scenes = game.rt->Content().SceneNames();
    if (scenes.empty()) {
        std::fprintf(stderr, "bench_load: no scenes in %s\n", STRIKEFEED_BENCH_CONTENT_DIR);
        return 1;
    }
    std::map<std::string, Parts> cold;
    std::map<std::string, std::vector<Parts>> warm;
    std::vector<std::string> withMesh;
    for (int round = 0; round < kRounds; ++round)
        for (const std::string& name : scenes) {
            Parts p;
            if (!Load(game, name, p)) {
                std::fprintf(stderr, "bench_load: the scene \"%s\" did not load\n", name.c_str());
                return 1;
            }
            if (round == 0) {
                cold[name] = p;
                if (game.rt->GetSystem<engine::NavSystem>()->Mesh().IsBaked()) withMesh.push_back(name);
            } else {
                warm[name].push_back(p);
            }
        }

    double slowest = 0;
    std::string slowestName, slowestRound;
    for (const std::string& name : scenes) {
        std::vector<Parts>& v = warm[name];
        std::sort(v.begin(), v.end(), [](const Parts& a, const Parts& b) { return a.total < b.total; });
        const Parts& median = v[v.size() / 2];
        const Parts& first = cold[name];
        std::printf("%-22s %7.1f ms to the first frame (first start: %.1f ms)\n",
                    ("\"" + name + "\"").c_str(), median.total, first.total);
        PrintParts("first", first);
        PrintParts("median", median);
        for (auto [ms, round] : {std::pair{first.total, "first start"}, std::pair{median.total, "kept"}})
            if (ms > slowest) {
                slowest = ms;
                slowestName = name;
                slowestRound = round;
            }
    }

    // Background loads of the scenes with soldiers: reading the shipped mesh, then from a copy of the
    // content without it, baking on the worker.
    const std::string bareContent = MakeTempDir("strikefeed-bench-load-content");
    const std::string bareData = MakeTempDir("strikefeed-bench-load-data");
    Game bare;
    if (bareContent.empty() || bareData.empty() ||
        !CopyWithoutMeshes(STRIKEFEED_BENCH_CONTENT_DIR, bareContent + "/content") ||
        !MakeGame(bare, bareContent + "/content", bareData)) {
        std::fprintf(stderr, "bench_load: no content copy without navigation meshes to bake from\n");
        return 1;
    }
    double longestShipped = 0, longestBaking = 0;
    for (const std::string& name : withMesh) {
        Background shipped, baking;
        if (!LoadInBackground(game, name, shipped) || !LoadInBackground(bare, name, baking)) {
            std::fprintf(stderr, "bench_load: the background load of \"%s\" did not finish with a mesh\n",
                         name.c_str());
            return 1;
        }
        std::printf(
            "%-22s in the background: %.0f ms over %d frames, the longest %.1f ms, with the shipped "
            "mesh; %.0f ms over %d frames, the longest %.1f ms, baking it\n",
            ("\"" + name + "\"").c_str(), shipped.ms, shipped.frames, shipped.longestFrame, baking.ms,
            baking.frames, baking.longestFrame);
        longestShipped = std::max(longestShipped, shipped.longestFrame);
        longestBaking = std::max(longestBaking, baking.longestFrame);
    }
    game.rt.reset();
    bare.rt.reset();
    std::error_code ec;
    fs::remove_all(dataDir, ec);
    if (!bareContent.empty()) fs::remove_all(bareContent, ec);
    if (!bareData.empty()) fs::remove_all(bareData, ec);
    std::printf(
        "longest main-thread frame of a background load: %.1f ms reading the shipped mesh, %.1f ms "
        "baking it\n",
        longestShipped, longestBaking);
    std::printf("the slowest is \"%s\" (%s)\n", slowestName.c_str(), slowestRound.c_str());
    std::printf("slowest scene load: %.0f ms\n", slowest);
    return 0;
}
