// A headless game runtime with every engine system the drone uses, the shipped content, a fresh data
// directory, and the scene pieces every drone scene has: ground, the roster with its kill feed, "FPV PP"
// with the glitch effect.
#pragma once

#include <gtest/gtest.h>
#include <string>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/DronesComponents.h"
#include "Scripts/menu/MenuComponents.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/GlitchEffect.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Widget.h"
#include "tests/support/GameRuntime.h"

namespace drone_test {

using namespace engine;

class DroneFixture : public ::testing::Test {
public:
    DroneFixture() : dataDir("drone"), runtime(game_test::HeadlessOptions(dataDir.Path())) {
        log::SetEchoLevel(LogLevel::Warning);
        game::DefineGameVocabulary();
        game_test::InstallSystems(runtime, dataDir.Path());
        TypeRegistry& t = runtime.Types();
        game_test::RegisterEngineComponents(t);
        game::RegisterModesComponents(t);
        game::RegisterDronesComponents(t);
        game::RegisterMenuComponents(t);  // the drone shows the chosen detonator
        runtime.ResetScene("Flight Test");
        SceneObject* pp = scene().CreateObject("FPV PP");
        glitch = pp->Add<render::GlitchEffect>();
        SceneObject* rosterObject = scene().CreateObject("Drone Roster");
        roster = rosterObject->Add<game::DroneController>();
        SceneObject* feedObject = scene().CreateObject("Kill Feed");
        roster->killFeed = HandleTo(feedObject->Add<game::KillFeed>());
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

    game_test::TempDataDir dataDir;
    Runtime runtime;
    render::GlitchEffect* glitch = nullptr;
    game::DroneController* roster = nullptr;
};

}  // namespace drone_test
