/*
 * Builds the state the fuzz targets share, once per process, and reports broken rules. Both
 * accessors keep their object in a function-local static filled on the first call, and the
 * template library is built from the shared runtime's content folder and types.
 */
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/scene/Content.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/Runtime.h"

namespace fs = std::filesystem;

namespace fuzz {

// Only the first call's withModules counts; later calls get the same runtime whatever they pass. A
// target that needs modules therefore has to ask for them before anything else asks without them.
engine::Runtime& SharedRuntime(bool withModules) {
    static std::unique_ptr<engine::Runtime> runtime = [&] {
        // Every input is full of faults: their log lines would bury the fuzzer's own output. One above
        // the highest level echoes nothing.
        engine::log::SetEchoLevel(
            static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
        engine::RuntimeOptions o;
        o.headless = true;
        o.contentDir = STRIKEFEED_FUZZ_CONTENT_DIR;
        auto rt = std::make_unique<engine::Runtime>(o);
        app::RegisterAllComponents(rt->Types());
        if (withModules) {
            app::ModuleOptions m;
            m.headless = true;
            if (!app::InstallModules(*rt, m)) Broken("the game's modules did not start");
        }
        return rt;
    }();
    return *runtime;
}

const engine::ContentLibrary& ShippedContent() {
    static const std::unique_ptr<engine::ContentLibrary> library = [] {
        engine::Runtime& rt = SharedRuntime(false);
        // Only the templates: the fuzzed scene is the one scene, whatever name it gives itself.
        auto lib = std::make_unique<engine::ContentLibrary>(rt.Content().Dir(), rt.Types());
        fs::path content = rt.Content().Dir();
        std::vector<fs::path> files;
        for (auto& f : fs::recursive_directory_iterator(content / "templates"))
            if (f.is_regular_file() && f.path().extension() == ".json") files.push_back(f.path());
        // Directory iteration order is unspecified; sorting makes the templates load in the same
        // order each run.
        std::sort(files.begin(), files.end());
        for (auto& f : files) {
            std::string file = fs::relative(f, content).string();
            engine::Json data;
            std::vector<engine::ContentError> errors;
            if (!engine::ReadJsonFile(f.string(), file, data, errors))
                Broken("a shipped template does not parse: " + errors[0].Text());
            // The name is read before data is moved from; a file without a "template" key goes by
            // its stem.
            std::string name = data.value("template", f.stem().string());
            lib->AddTemplate(name, std::move(data), file);
        }
        return lib;
    }();
    return *library;
}

void Broken(const std::string& what) {
    // The message goes out first because abort ends the process at once, which a fuzzing engine
    // records as a crash.
    std::fprintf(stderr, "broken rule: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
