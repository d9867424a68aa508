#include "app/Modules.h"

#include "app/LoadingScreen.h"

#include "Scripts/GameComponents.h"
#include "engine/audio/Module.h"
#include "engine/core/Log.h"
#include "engine/input/FlightRecorder.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Module.h"
#include "engine/nav/Module.h"
#include "engine/nav/NavSystem.h"
#include "engine/net/Module.h"
#include "engine/net/RoomsSystem.h"
#include "engine/physics/Module.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/Module.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/detail/WindowEvents.h"
#include "engine/scene/BasicComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/services/AccountsSystem.h"
#include "engine/ui/Module.h"
#include "engine/ui/UiSystem.h"

namespace app {

void RegisterAllComponents(engine::TypeRegistry& types) {
    engine::RegisterSceneComponents(types);
    engine::RegisterPhysicsComponents(types);
    engine::RegisterNavComponents(types);
    engine::input::RegisterInputComponents(types);
    engine::ui::RegisterUiComponents(types);
    engine::RegisterRenderComponents(types);
    engine::RegisterAudioComponents(types);
    engine::net::RegisterNetComponents(types);
    game::RegisterGameComponents(types);
}

bool InstallModules(engine::Runtime& runtime, const ModuleOptions& options) {
    engine::PreferenceSystem* prefs = nullptr;
    if (!options.dataDir.empty()) {
        auto system = std::make_unique<engine::PreferenceSystem>(options.dataDir);
        prefs = system.get();
        runtime.AddSystem(std::move(system));
    }
    // Accounts: the configured server, or the game's own on loopback, started on first use.
    if (!options.dataDir.empty())
        runtime.AddSystem(std::make_unique<engine::services::AccountsSystem>(
            options.dataDir, engine::services::ConfiguredAccountsAddress()));
    // Rooms: the configured service (STRIKEFEED_ROOMS_ADDRESS), or the game's own on loopback, started on
    // the first connect. Its tickets come from the accounts client.
    if (!options.dataDir.empty())
        runtime.AddSystem(std::make_unique<engine::net::RoomsSystem>(runtime, options.dataDir,
                                                                     engine::net::ConfiguredRoomsAddress(),
                                                                     engine::services::Accounts(runtime)));
    // Systems run in the order they are added: input first, then the simulation, then what shows it.
    auto& input = engine::input::InstallInput(runtime);
    // A player who switches away may never come back: a phone OS kills a game in the background without
    // warning, and a desktop session may end with the game behind another window.
    if (prefs) input.SetFocusLostHandler([prefs] { prefs->SaveNow(); });
    // Right after input: it notes each frame's input before anything acts on it.
    runtime.AddSystem(std::make_unique<engine::input::FlightRecorder>(
        runtime, input, prefs ? &prefs->Store() : nullptr, options.dataDir));
    engine::InstallPhysics(runtime);
    // After physics: it bakes from the physics world's static shapes. The battlefields are hundreds of
    // metres across and soldiers are half a metre wide, so 0.4 m cells keep a scene's bake to a moment.
    engine::NavSystemSettings nav;
    nav.bake.cellSize = 0.4f;
    nav.bake.cellHeight = 0.2f;
    nav.bakeWhenMissing = options.bakeNavigation;
    engine::InstallNav(runtime, nav);
    auto& ui = engine::ui::InstallUi(runtime);
    // With a picture to show it in (a headless run's state dumps stay as they were).
    if (!options.headless) runtime.AddSystem(std::make_unique<LoadingScreen>(runtime));
    engine::render::RenderOptions render;
    render.gles = options.gles;
    engine::InstallRender(runtime, render);  // creates no window when headless
    engine::InstallAudio(runtime);           // silent when headless or when no device opens

    if (auto* render = runtime.GetSystem<engine::render::RenderSystem>(); render && !options.headless) {
        engine::render::detail::ConnectInput(input, *render);
        render->AddScreenLayer([&ui](engine::Vec2) { return &ui.FrameDrawList(); });
        render->AddWorldLayer([&ui](std::vector<engine::render::WorldCanvas>& out) {
            for (auto& w : ui.WorldCanvasDrawLists())
                out.push_back({&w.list, w.world});
        });
    }
    if (options.gles && !options.headless) {
        auto* rs = runtime.GetSystem<engine::render::RenderSystem>();
        if (!rs || rs->Headless()) {
            engine::log::Error(
                "--gles asked for an OpenGL ES 3.0 context and this system cannot give one "
                "(the reason is above); run without --gles for desktop OpenGL");
            return false;
        }
    }
    if (!options.inputFile.empty()) {
        std::vector<engine::ContentError> errors;
        if (!input.LoadTimelineFile(options.inputFile, errors)) {
            for (auto& e : errors)
                engine::log::Error(e.Text());
            engine::log::Error("the input timeline " + options.inputFile + " was not loaded");
            return false;
        }
    }
    return true;
}

bool RequestScreenshot(engine::Runtime& runtime, const std::string& file) {
    auto* render = runtime.GetSystem<engine::render::RenderSystem>();
    if (!render || runtime.Options().headless) {
        engine::log::Warning("nothing is rendered headless; the screenshot " + file + " is not written");
        return false;
    }
    render->RequestScreenshot(file);
    return true;
}

}  // namespace app
