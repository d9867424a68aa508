/*
 * Checks or rebuilds the navigation meshes that lie beside the scene files, by loading scenes one
 * after another in a headless runtime and asking its navigation system about the one just loaded.
 * The check starts from the mesh files found on disk, so it also notices a mesh whose scene is
 * gone, and it writes nothing. The bake starts from the scene names and writes or removes files.
 * Both carry on after a scene that fails.
 */
#include "app/ShippedNavigation.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>

#include "app/Modules.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/nav/NavFile.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/Runtime.h"

namespace fs = std::filesystem;

namespace app {
namespace {

// A runtime with the game's modules, as the game loads scenes headless, but with no data folder: the
// meshes kept there must not stand in for the shipped ones.
std::unique_ptr<engine::Runtime> MakeRuntime(const std::string& contentDir, bool bake) {
    engine::RuntimeOptions o;
    o.headless = true;
    o.contentDir = contentDir;
    auto rt = std::make_unique<engine::Runtime>(o);
    RegisterAllComponents(rt->Types());
    ModuleOptions m;
    m.headless = true;
    // With false, a scene without a usable mesh stays without one, so the check does not spend
    // time baking; with true, loading the scene supplies the mesh that is then saved.
    m.bakeNavigation = bake;
    // Callers must test for null before using the runtime.
    if (!InstallModules(*rt, m)) return nullptr;
    return rt;
}

// Scenes load with their hooks running; what they log headless is not what a check reports.
struct QuietLog {
    QuietLog() { engine::log::SetEchoLevel(engine::LogLevel::Error); }
    // Sets the level to Warning whatever it was before, so a different level chosen earlier does
    // not come back.
    ~QuietLog() { engine::log::SetEchoLevel(engine::LogLevel::Warning); }
};

// For messages and for matching scenes: "content/scenes/a.navmesh" under "content" becomes
// "scenes/a.navmesh". fs::relative gives an empty path on an error, and the full path is used
// then.
std::string Relative(const fs::path& file, const std::string& contentDir) {
    std::error_code ec;
    std::string r = fs::relative(file, contentDir, ec).string();
    return r.empty() ? file.string() : r;
}

}  // namespace

std::vector<engine::ContentError> CheckShippedNavigation(const std::string& contentDir) {
    std::vector<engine::ContentError> errors;
    std::vector<fs::path> files;
    std::error_code ec;
    const fs::path scenes = fs::path(contentDir) / "scenes";
    // The error_code forms end the loop instead of throwing. A missing scenes folder therefore
    // gives an empty list and no errors.
    for (auto it = fs::recursive_directory_iterator(scenes, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".navmesh") files.push_back(it->path());
    if (files.empty()) return errors;
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());

    // Declared before the runtime and so destroyed after it, which keeps the log quiet while the
    // runtime shuts down too.
    QuietLog quiet;
    auto rt = MakeRuntime(contentDir, false);
    if (!rt) {
        errors.push_back(
            {"", "", "the game's modules did not start, so the navigation meshes were not checked"});
        return errors;
    }
    auto* nav = rt->GetSystem<engine::NavSystem>();
    for (const fs::path& file : files) {
        const std::string name = Relative(file, contentDir);
        std::string scene;
        // Pairs a mesh with its scene by path: a scene file "scenes/a.json" with its extension
        // replaced must equal "scenes/a.navmesh".
        for (const std::string& s : rt->Content().SceneNames())
            if (fs::path(rt->Content().SceneFile(s)).replace_extension(".navmesh") == fs::path(name))
                scene = s;
        if (scene.empty()) {
            errors.push_back({name, "", "this navigation mesh has no scene file beside it"});
            continue;
        }
        // A scene that does not load is reported by the scene check.
        if (!rt->LoadSceneNow(scene)) continue;
        // Speaks of the scene loaded last, so it has to follow that scene's load directly.
        if (std::string problem = nav->ShippedMeshProblem(); !problem.empty())
            errors.push_back({name, "",
                              problem + "; the scene \"" + scene +
                                  "\" would bake its mesh as it loads (tools/content/bake_navigation.py "
                                  "bakes the shipped ones again)"});
    }
    return errors;
}

bool BakeShippedNavigation(const std::string& contentDir, std::ostream& out) {
    QuietLog quiet;
    auto rt = MakeRuntime(contentDir, true);
    if (!rt) {
        out << "the game's modules did not start\n";
        return false;
    }
    auto* nav = rt->GetSystem<engine::NavSystem>();
    bool ok = true;
    for (const std::string& scene : rt->Content().SceneNames()) {
        if (!rt->LoadSceneNow(scene)) {
            out << "\"" << scene << "\" did not load (see --check-content)\n";
            // One bad scene makes the result false, but the remaining ones are still baked.
            ok = false;
            continue;
        }
        const std::string path = nav->ShippedPath();
        if (path.empty()) continue;
        const std::string name = Relative(path, contentDir);
        std::error_code ec;
        // A scene without a baked mesh must not keep an old file. fs::remove returns true only
        // when there was something to delete, so the line is printed just for a real removal.
        if (!nav->Mesh().IsBaked()) {
            if (fs::remove(path, ec)) out << name << ": removed, \"" << scene << "\" has no soldiers\n";
            continue;
        }
        const std::string saved = nav->Mesh().Save(nav->SourceKey());
        std::string before, error;
        // Compares the unpacked contents and leaves an identical file untouched. A file that is
        // missing or cannot be read fails the first test and is written anew.
        if (engine::ReadNavFile(path, before, error) && before == saved) {
            out << name << ": up to date\n";
            continue;
        }
        if (!engine::WriteNavFile(path, saved, error)) {
            out << name << ": not written (" << error << ")\n";
            ok = false;
            continue;
        }
        // The first size is the file on disk, the second the data before packing; both are whole
        // kilobytes rounded down, so 1500 bytes show as 1 kB.
        out << name << ": " << engine::FormatInt(static_cast<long long>(fs::file_size(path, ec) / 1024))
            << " kB (" << engine::FormatInt(static_cast<long long>(saved.size() / 1024)) << " kB unpacked), "
            << nav->Mesh().TileCount() << " tiles, " << nav->Mesh().PolygonCount() << " polygons\n";
    }
    return ok;
}

}  // namespace app
