// A headless scene with physics, input and a ground box, one frame and one physics step of 0.02 s each,
// for the player-driven vehicles.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/VehicleComponents.h"
#include "Scripts/vehicles/VehiclesComponents.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyNames.h"
#include "engine/input/Module.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Module.h"
#include "engine/scene/Content.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"

namespace vehicles_test {

using namespace engine;

// Gives each test a fresh runtime with an empty scene. The members at the bottom are built before
// the constructor body runs, so physics and input are installed by the time component types are
// registered and the scene is reset.
class VehicleScene : public ::testing::Test {
protected:
    VehicleScene() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        RegisterPhysicsComponents(rt.Types());
        ui::RegisterUiComponents(rt.Types());
        RegisterRenderComponents(rt.Types());
        game::RegisterModesComponents(rt.Types());
        game::RegisterVehicleComponents(rt.Types());
        game::RegisterPlayerVehicleComponents(rt.Types());
        rt.ResetScene("Vehicles");
    }

    Scene& scene() { return rt.GetScene(); }

    // The box is 1 high and centred at -0.5, which puts its top face at y = 0.
    void Ground() {
        SceneObject* g = scene().CreateObject("Ground");
        g->SetLayer(game::layer::kGround);
        g->SetPosition({0, -0.5f, 0});
        g->Add<BoxShape>()->size = {400, 1, 400};
    }

    // The key stays down until a second call with false, and a test has to run a frame before the
    // change shows.
    void Key(const char* key, bool down) {
        input::InputEvent e;
        e.kind = down ? input::InputEventKind::KeyDown : input::InputEventKind::KeyUp;
        e.key = input::KeyFromName(key);
        input.Inject(e);
    }

    // Callers give only what their kind of event needs; the rest stays at zero, with id 1.
    void Inject(input::InputEventKind kind, Vec2 position = Vec2(0), Vec2 delta = Vec2(0), long long id = 1) {
        input::InputEvent e;
        e.kind = kind;
        e.position = position;
        e.delta = delta;
        e.id = id;
        input.Inject(e);
    }

    // Has to stay the first member, since the two below are built from it. The fixed frame time
    // makes frame counts exact: 50 frames are one second.
    Runtime rt{RuntimeOptions{.headless = true, .headlessFrameTime = 0.02f}};
    PhysicsWorld& world = InstallPhysics(rt);
    input::InputSystem& input = input::InstallInput(rt);
};

}  // namespace vehicles_test
