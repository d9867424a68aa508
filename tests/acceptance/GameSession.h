// The game as the executable sets it up (every module and component, the shipped content), headless,
// with a fresh data directory per session unless one is given, for tests that play whole scenes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace acceptance {

inline std::string FreshDataDir() {
    std::string pattern = ::testing::TempDir() + "strikefeed-session-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

class GameSession {
public:
    explicit GameSession(std::string dataDir, const std::string& inputFile = "")
        : dataDir_(std::move(dataDir)) {
        engine::log::SetEchoLevel(engine::LogLevel::Warning);
        engine::RuntimeOptions o;
        o.contentDir = STRIKEFEED_TEST_CONTENT_DIR;
        o.dataDir = dataDir_;
        runtime_ = std::make_unique<engine::Runtime>(o);
        app::RegisterAllComponents(runtime_->Types());
        app::ModuleOptions m;
        m.headless = true;
        m.dataDir = dataDir_;
        m.inputFile = inputFile;
        ok_ = app::InstallModules(*runtime_, m);
    }

    bool Started() const { return ok_; }
    engine::Runtime& Runtime() { return *runtime_; }
    engine::Scene& Scene() { return runtime_->GetScene(); }
    const std::string& DataDir() const { return dataDir_; }

    bool Load(const std::string& scene) { return runtime_->LoadSceneNow(scene); }

private:
    std::string dataDir_;
    std::unique_ptr<engine::Runtime> runtime_;
    bool ok_ = false;
};

}  // namespace acceptance
