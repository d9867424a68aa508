// A headless game runtime for the settings panel: preference store on a fresh data directory (kept across
// Restart, as a player's device keeps it), input, physics, UI, render and audio systems, the shipped
// content, and the scene pieces a flying drone expects ("FPV PP", the roster and its kill feed).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/DronesComponents.h"
#include "Scripts/menu/MenuComponents.h"
#include "Scripts/menu/SavedSettings.h"
#include "Scripts/menu/SettingsComponents.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/audio/Module.h"
#include "engine/audio/SoundMixer.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Module.h"
#include "engine/physics/Module.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/GlitchEffect.h"
#include "engine/render/Module.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/BasicComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Module.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/GameRuntime.h"

namespace settings_test {

using namespace engine;

class SettingsFixture : public ::testing::Test {
public:
    SettingsFixture() : dataDir("settings") {
        log::SetEchoLevel(LogLevel::Warning);
        game::DefineGameVocabulary();
        Boot();
    }
    ~SettingsFixture() override { runtime.reset(); }

    // A new game process on the same device: the old runtime exits (flushing the store) first.
    void Restart(bool withStore = true) {
        runtime.reset();
        Boot(withStore);
    }

    void Boot(bool withStore = true) {
        runtime = std::make_unique<Runtime>(game_test::HeadlessOptions(dataDir.Path()));
        game_test::InstallSystems(*runtime, dataDir.Path(), {.preferences = withStore});
        TypeRegistry& t = runtime->Types();
        game_test::RegisterEngineComponents(t);
        game::RegisterModesComponents(t);
        game::RegisterDronesComponents(t);
        game::RegisterSettingsComponents(t);
        game::RegisterMenuComponents(t);  // the drone template shows the chosen detonator
        runtime->ResetScene("Settings Test");
        SceneObject* pp = scene().CreateObject("FPV PP");
        pp->Add<render::GlitchEffect>();
        SceneObject* rosterObject = scene().CreateObject("Drone Roster");
        auto* roster = rosterObject->Add<game::DroneController>();
        roster->killFeed = HandleTo(scene().CreateObject("Kill Feed")->Add<game::KillFeed>());
    }

    Scene& scene() { return runtime->GetScene(); }
    PreferenceStore& prefs() { return *Preferences(*runtime); }
    render::RenderSystem& render() { return *runtime->GetSystem<render::RenderSystem>(); }

    // The shipped settings panel, with its start sequence run; `beforeStart` links what a scene would.
    game::SavedSettings* SpawnPanel(const std::function<void(game::SavedSettings&)>& beforeStart = {}) {
        panelRoot = scene().Spawn("Settings Panel", Vec3(0), Quat(1, 0, 0, 0));
        EXPECT_TRUE(panelRoot) << "the settings panel template did not spawn";
        auto* panel = panelRoot ? panelRoot->Get<game::SavedSettings>() : nullptr;
        if (!panel) return nullptr;
        if (beforeStart) beforeStart(*panel);
        runtime->Frame(0);
        return panel;
    }
    // The shipped pause menu; its settings panel is the child "Settings Panel".
    game::SavedSettings* SpawnPauseMenu() {
        pauseRoot = scene().Spawn("Pause Menu", Vec3(0), Quat(1, 0, 0, 0));
        EXPECT_TRUE(pauseRoot) << "the pause menu template did not spawn";
        if (!pauseRoot) return nullptr;
        panelRoot = pauseRoot->Find("Settings Panel");
        runtime->Frame(0);
        return panelRoot ? panelRoot->Get<game::SavedSettings>() : nullptr;
    }
    game::DroneScript* SpawnDrone(Vec3 at = Vec3(0, 10, 0)) {
        SceneObject* o = scene().Spawn("Kamikaze Drone", at, Quat(1, 0, 0, 0));
        EXPECT_TRUE(o) << "the kamikaze drone template did not spawn";
        return o ? o->Get<game::DroneScript>() : nullptr;
    }

    template <class T>
    T* Part(SceneObject* root, const std::string& path) {
        SceneObject* o = root ? root->Find(path) : nullptr;
        return o ? o->Get<T>() : nullptr;
    }
    template <class T>
    T* Control(const std::string& name) {
        return Part<T>(panelRoot, "Panel/Window/" + name);
    }

    float MixerLevel(game::SavedSettings* s, const std::string& parameter) {
        float db = 1e9f;
        if (auto* m = s->mixer.Get()) m->GetFloat(parameter, db);
        return db;
    }
    static std::string Text(const Handle<ui::TextLabel>& l) {
        return l ? l->text : std::string("<no label>");
    }

    // A finger tap on a widget of the scene (two frames).
    void TapWidget(const std::string& path) {
        auto centre = ui::UiSystem::Of(*runtime)->WidgetCentre(path);
        ASSERT_TRUE(centre.has_value()) << path << " is not on screen";
        input::InputEvent e;
        e.kind = input::InputEventKind::Tap;
        e.position = *centre;
        input::InputSystem::Of(*runtime)->Inject(e);
        runtime->RunFrames(2);
    }

    game_test::TempDataDir dataDir;
    std::unique_ptr<Runtime> runtime;
    SceneObject* panelRoot = nullptr;
    SceneObject* pauseRoot = nullptr;
};

}  // namespace settings_test
