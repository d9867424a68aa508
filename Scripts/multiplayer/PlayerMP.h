// Marks a networked player object for the scene's own wiring; it has no behaviour of its own.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class PlayerMP : public engine::Component {
public:
    void OnFirstFrame() override {}
    void OnFrame() override {}
    static void Describe(engine::Describer<PlayerMP>&) {}
};

}  // namespace game
