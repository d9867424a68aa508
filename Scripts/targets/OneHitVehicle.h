// A target that any hit finishes: it lights its fires and marks its vehicle dead at once.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class Vehicle;

class OneHitVehicle : public engine::Component {
public:
    std::vector<engine::Handle<engine::SceneObject>> fires;
    engine::Handle<Vehicle> vehicle;
    float startHealth = 0;  // the vehicle's Health on creation

    void ReceivedHit(float damage, std::string part);
    // Lights every object of `fires`.
    void Explosion();

    void OnCreated() override;

    static void Describe(engine::Describer<OneHitVehicle>& d);
};

}  // namespace game
