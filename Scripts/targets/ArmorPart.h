// Marks an armour plate (tag "Armor") and points at the vehicle's TankArmor, which blows it loose.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class TankArmor;

class ArmorPart : public engine::Component {
public:
    engine::Handle<TankArmor> armor;

    static void Describe(engine::Describer<ArmorPart>& d);
};

}  // namespace game
