// An electronic-warfare emitter: every frame it breaks up the video feed of each kamikaze drone within
// `jammingDistance`, the more strongly the closer the drone. Once destroyed it shows its fire and stops
// its own pass (the drones still count it in their own computation).
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace game {

class Jammer : public engine::Component {
public:
    float jammingDistance = 20;                // m
    engine::Handle<engine::SceneObject> fire;  // shown once destroyed
    bool isDead = false;

    void OnFrame() override;

    void Detection();
    void Die();

    static void Describe(engine::Describer<Jammer>& d);

private:
    // The layers of every object under a root that carries a drone's script.
    uint32_t DroneLayers() const;
};

}  // namespace game
