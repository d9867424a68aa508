// Raises a dust cloud on the ground under the helicopter while its rotor turns fast (over 200 degrees per
// second) within maxActiveHeight of the ground; the cloud glides after the spot under the helicopter.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine::render {
class ParticleEmitter;
}

namespace game {

class Helicopter;

class RotorDownwashDust : public engine::Component {
public:
    engine::Handle<engine::SceneObject> helicopter;
    engine::Handle<engine::render::ParticleEmitter> dustParticles;
    uint32_t groundLayers = ~0u;
    float followSpeed = 5;
    float maxActiveHeight = 20;   // m
    float raycastDistance = 100;  // m
    float heightOffset = 0.1f;    // m
    bool isPlaying = false;
    engine::Vec3 targetPosition{0};
    engine::Handle<Helicopter> helicopterScript;

    void OnFirstFrame() override;
    void OnFrame() override;

    static void Describe(engine::Describer<RotorDownwashDust>& d);
};

}  // namespace game
