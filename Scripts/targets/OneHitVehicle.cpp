/*
 * Finishes a target on its first hit, whatever the damage, by lighting its fires and setting the
 * linked vehicle's flags.
 */
#include "Scripts/targets/OneHitVehicle.h"

#include "Scripts/shared/VehicleTypes.h"
#include "Scripts/targets/Vehicle.h"
#include "engine/scene/SceneObject.h"

namespace game {

void OneHitVehicle::OnCreated() {
    // Without a vehicle, startHealth keeps its scene value.
    if (Vehicle* v = vehicle.Get()) startHealth = v->Health;
}

void OneHitVehicle::ReceivedHit(float /*damage*/, std::string partName) {
    Vehicle* v = vehicle.Get();
    // Only an engine hit empties Health; after a hit elsewhere, isDead can be true with Health
    // above zero.
    if (partName == part::Engine && v) v->Health = 0;
    Explosion();
    // The fires are lit even without a vehicle.
    if (!v) return;
    // Any part finishes it, even when hit points remain; intended.
    v->isDamaged = false;
    v->isDead = true;
    if (engine::SceneObject* a = v->arrow.Get()) a->SetActive(false);
}

void OneHitVehicle::Explosion() {
    for (const auto& h : fires)
        if (engine::SceneObject* o = h.Get()) o->SetActive(true);
}

void OneHitVehicle::Describe(engine::Describer<OneHitVehicle>& d) {
    d.Field("fires", &OneHitVehicle::fires)
        .Field("vehicle", &OneHitVehicle::vehicle)
        .Field("startHealth", &OneHitVehicle::startHealth);
    d.Method("Explosion", &OneHitVehicle::Explosion);
}

}  // namespace game
