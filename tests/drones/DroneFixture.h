// A headless game runtime with every engine system the drone uses, the shipped content, a fresh data
// directory, and the scene pieces every drone scene has: ground, the roster with its kill feed, "FPV PP"
// with the glitch effect.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/DronesComponents.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/audio/Module.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Module.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/Module.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/GlitchEffect.h"
#include "engine/render/Module.h"
#include "engine/scene/BasicComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Module.h"
#include "engine/ui/TextLabel.h"

namespace drone_test {

using namespace engine;

inline std::string MakeDataDir() {
    std::string pattern = ::testing::TempDir() + "strikefeed-drone-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

class DroneFixture : public ::testing::Test {
public:
    DroneFixture() : dataDir(MakeDataDir()), runtime(Options(dataDir)) {
        log::SetEchoLevel(LogLevel::Warning);
        game::DefineGameVocabulary();
        runtime.AddSystem(std::make_unique<PreferenceSystem>(dataDir));
        input::InstallInput(runtime);
        InstallPhysics(runtime);
        ui::InstallUi(runtime);
        InstallRender(runtime);
        InstallAudio(runtime);
        TypeRegistry& t = runtime.Types();
        RegisterSceneComponents(t);
        RegisterPhysicsComponents(t);
        input::RegisterInputComponents(t);
        ui::RegisterUiComponents(t);
        RegisterRenderComponents(t);
        RegisterAudioComponents(t);
        game::RegisterModesComponents(t);
        game::RegisterDronesComponents(t);
        runtime.ResetScene("Flight Test");
        SceneObject* pp = scene().CreateObject("FPV PP");
        glitch = pp->Add<render::GlitchEffect>();
        SceneObject* rosterObject = scene().CreateObject("Drone Roster");
        roster = rosterObject->Add<game::DroneController>();
        SceneObject* feedObject = scene().CreateObject("Kill Feed");
        roster->killFeed = HandleTo(feedObject->Add<game::KillFeed>());
    }
    ~DroneFixture() override {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    static RuntimeOptions Options(const std::string& dir) {
        RuntimeOptions o;
        o.contentDir = STRIKEFEED_TEST_CONTENT_DIR;
        o.dataDir = dir;
        return o;
    }

    Scene& scene() { return runtime.GetScene(); }
    PreferenceStore& prefs() { return *Preferences(runtime); }

    // A real drone from the shipped template; its first frame runs in the frame after this.
    game::DroneScript* SpawnDrone(Vec3 at = Vec3(0, 10, 0), Quat rotation = Quat(1, 0, 0, 0)) {
        SceneObject* o = scene().Spawn("Kamikaze Drone", at, rotation);
        EXPECT_TRUE(o) << "the kamikaze drone template did not spawn";
        return o ? o->Get<game::DroneScript>() : nullptr;
    }
    // Runs one frame without a physics step, so set-up and the sticks' readings happen first.
    void Settle() { runtime.Frame(0); }
    void StepOnce() { runtime.Frame(runtime.time.fixedDeltaTime); }
    // Holds both sticks as a finger would (until changed), and lets the UI publish the readings.
    void Sticks(game::DroneScript* d, Vec2 throttleYaw, Vec2 pitchRoll) {
        for (auto [stick, v] : {std::pair{d->throttle_yaw_joystick.Get(), throttleYaw},
                                std::pair{d->pitch_roll_joystick.Get(), pitchRoll}}) {
            input::InputEvent e;
            e.kind = input::InputEventKind::ScriptedJoystick;
            e.text = stick->Object().Path();
            e.value = v;
            input::InputSystem::Of(runtime)->Inject(e);
        }
        Settle();
    }
    static std::string Text(const Handle<ui::TextLabel>& l) {
        return l ? l->text : std::string("<no label>");
    }

    std::string dataDir;
    Runtime runtime;
    render::GlitchEffect* glitch = nullptr;
    game::DroneController* roster = nullptr;
};

}  // namespace drone_test
