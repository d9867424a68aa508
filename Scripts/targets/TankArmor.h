// The add-on armour of a tank: a hit plate goes, and it tears the "Armor" plates around it loose.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class TankArmor : public engine::Component {
public:
    float explosionScale = 3;  // radius in metres around the hit plate
    float explosionForce = 10;

    // Blows loose every "Armor" body within explosionScale of `plate`, then destroys the plate.
    void ArmorHit(engine::SceneObject* plate);

    static void Describe(engine::Describer<TankArmor>& d);
};

}  // namespace game
