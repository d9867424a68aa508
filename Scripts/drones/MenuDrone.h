// The decorative drone of the menu hangar: spinning rotors and a gentle up-and-down hover.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace game {

class MenuDrone : public engine::Component {
public:
    std::vector<engine::Handle<engine::SceneObject>> rotor;
    float rotorsSpeed = 100;  // degrees per second
    // Spin axis, local to each rotor; the first one set wins.
    bool rotateX = false, rotateY = false, rotateZ = true;
    float amplitude = 0.5f;         // m of hover above and below the start
    float period = 1;               // s per hover cycle
    engine::Vec3 startPosition{0};  // local position, taken on the first frame

    void OnFirstFrame() override;
    void OnFrame() override;

    static void Describe(engine::Describer<MenuDrone>& d);

private:
    bool warnedPeriod_ = false;
};

}  // namespace game
