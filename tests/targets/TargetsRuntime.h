// The component set every target test's headless runtime registers: the game's vocabulary, physics, UI,
// rendering, the mode controllers and the vehicles.
#pragma once

#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/VehicleComponents.h"
#include "engine/core/Log.h"
#include "engine/physics/Module.h"
#include "engine/render/Module.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Module.h"

namespace targets_test {

inline void RegisterTargetComponents(engine::Runtime& rt) {
    engine::log::SetEchoLevel(engine::LogLevel::Error);
    game::DefineGameVocabulary();
    engine::RegisterPhysicsComponents(rt.Types());
    engine::ui::RegisterUiComponents(rt.Types());
    engine::RegisterRenderComponents(rt.Types());
    game::RegisterModesComponents(rt.Types());
    game::RegisterVehicleComponents(rt.Types());
}

}  // namespace targets_test
