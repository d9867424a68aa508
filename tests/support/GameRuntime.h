// What the game's component tests share: a fresh data directory per test, and a headless runtime with the
// engine systems the game's components use, installed in the game's frame order.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/Module.h"
#include "engine/input/Module.h"
#include "engine/nav/Module.h"
#include "engine/physics/Module.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/Module.h"
#include "engine/scene/BasicComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Module.h"

namespace game_test {

// A directory of its own under the test temp folder, removed with the object.
class TempDataDir {
public:
    explicit TempDataDir(const std::string& tag = "game") {
        std::string pattern = ::testing::TempDir() + "strikefeed-" + tag + "-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDataDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Options for a headless runtime on the shipped content (or none) and a data directory.
inline engine::RuntimeOptions HeadlessOptions(const std::string& dataDir, bool shippedContent = true) {
    engine::RuntimeOptions o;
    if (shippedContent) o.contentDir = STRIKEFEED_TEST_CONTENT_DIR;
    o.dataDir = dataDir;
    return o;
}

struct SystemChoice {
    bool preferences = true;  // a preference store in the data directory
    bool navigation = false;  // bakes a navigation mesh on every scene load
};

// Installs the systems in the game's frame order: preferences, input, physics, navigation, UI, render
// (no window headless), audio (silent headless).
inline void InstallSystems(engine::Runtime& rt, const std::string& dataDir, SystemChoice choice = {}) {
    if (choice.preferences) rt.AddSystem(std::make_unique<engine::PreferenceSystem>(dataDir));
    engine::input::InstallInput(rt);
    engine::InstallPhysics(rt);
    if (choice.navigation) engine::InstallNav(rt);
    engine::ui::InstallUi(rt);
    engine::InstallRender(rt);
    engine::InstallAudio(rt);
}

// Registers every engine component type (the game's own are registered by each test for what it uses).
inline void RegisterEngineComponents(engine::TypeRegistry& t) {
    engine::RegisterSceneComponents(t);
    engine::RegisterPhysicsComponents(t);
    engine::RegisterNavComponents(t);
    engine::input::RegisterInputComponents(t);
    engine::ui::RegisterUiComponents(t);
    engine::RegisterRenderComponents(t);
    engine::RegisterAudioComponents(t);
}

// Runs frames until `done` holds; false when `seconds` of real time pass first. For waits on the work of
// another thread (a background scene load reads its files on a worker): that takes real time, and no
// number of frames is ever enough on a busy machine. Each frame yields a moment to the worker.
template <class Done>
bool RunFramesUntil(engine::Runtime& rt, Done done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return done();
        rt.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Runs frames until the runtime shows scene `name` and has finished loading it (false after `seconds` of
// real time).
inline bool WaitForScene(engine::Runtime& rt, const std::string& name, double seconds = 10) {
    // A background load shows its scene before it is done (its navigation may still be on the way, under
    // the loading screen): the scene counts once its load has finished too.
    return RunFramesUntil(
        rt,
        [&] {
            auto load = rt.LatestBackgroundLoad();
            return rt.GetScene().Name() == name && (!load || load->done);
        },
        seconds);
}

}  // namespace game_test
