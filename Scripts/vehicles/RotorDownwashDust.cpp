/*
 * Each frame a ray is cast straight down from the helicopter, and its result decides whether the
 * dust emitter plays and where it is placed. Rotor speed is read from the helicopter's own script.
 * When a condition fails, the emitter is stopped but not moved.
 */
#include "Scripts/vehicles/RotorDownwashDust.h"

#include "Scripts/vehicles/Helicopter.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

void RotorDownwashDust::Describe(engine::Describer<RotorDownwashDust>& d) {
    d.Field("helicopter", &RotorDownwashDust::helicopter)
        .Field("dustParticles", &RotorDownwashDust::dustParticles)
        .Field("groundLayers", &RotorDownwashDust::groundLayers)
        .Field("followSpeed", &RotorDownwashDust::followSpeed)
        .Field("maxActiveHeight", &RotorDownwashDust::maxActiveHeight)
        .Field("raycastDistance", &RotorDownwashDust::raycastDistance)
        .Field("heightOffset", &RotorDownwashDust::heightOffset)
        .Field("helicopterScript", &RotorDownwashDust::helicopterScript);
}

void RotorDownwashDust::OnFirstFrame() {
    // The cloud stays on the ground while the helicopter moves, so it must not ride along with it.
    if (auto* dust = dustParticles.Get()) dust->Object().SetParent(nullptr, true);
}

void RotorDownwashDust::OnFrame() {
    engine::SceneObject* heli = helicopter.Get();
    engine::render::ParticleEmitter* dust = dustParticles.Get();
    if (!heli || !dust) return;
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    const Helicopter* script = helicopterScript.Get();
    std::optional<engine::RayHit> hit;
    if (world) hit = world->Raycast(heli->Position(), {0, -1, 0}, raycastDistance, groundLayers);
    // The hit and the script are tested before they are dereferenced. With the defaults, ground 50
    // m below is found by the 100 m ray but fails the 20 m limit, so no dust rises. A missing
    // physics world leaves the hit empty and ends the same way.
    if (hit && hit->distance <= maxActiveHeight && script && script->rotationSpeed > 200) {
        targetPosition = hit->point + engine::Vec3(0, heightOffset, 0);
        // The blend fraction is capped at 1 so that a long frame cannot carry the dust past the
        // target.
        float k = engine::Clamp(followSpeed * Time().deltaTime, 0.0f, 1.0f);
        dust->Object().SetPosition(engine::Lerp(Object().Position(), targetPosition, k));
        if (!dust->IsPlaying()) dust->Play();
        isPlaying = true;
    } else {
        if (dust->IsPlaying()) dust->Stop();
        isPlaying = false;
    }
}

}  // namespace game
