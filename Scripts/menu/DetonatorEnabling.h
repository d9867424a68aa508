// Shows the detonator the player chose in the menu on a drone: "DetonatorSelected" n of 2 or more enables
// extra detonator model n - 2 and hides the default one; 1 or no choice keeps the drone's default
// detonator.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace game {

class DetonatorEnabling : public engine::Component {
public:
    std::vector<engine::Handle<engine::SceneObject>> detonator;  // the extra models, all inactive
    engine::Handle<engine::SceneObject> defaultDetonator;        // optional: the model of choice 1

    void OnFirstFrame() override;

    static void Describe(engine::Describer<DetonatorEnabling>& d);
};

}  // namespace game
