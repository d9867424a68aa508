// Shows the detonator the player chose in the menu on a drone: "DetonatorSelected" n of 2 or more enables
// extra detonator model n - 2; 1 or no choice keeps the drone's default detonator.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace game {

class DetonatorEnabling : public engine::Component {
public:
    std::vector<engine::Handle<engine::SceneObject>> detonator;

    void OnFirstFrame() override;

    static void Describe(engine::Describer<DetonatorEnabling>& d);
};

}  // namespace game
