// A parked vehicle of the dropper mission: integer hit points, plain damage from impact grenades, an
// instant death for a grenade that falls into its open compartment, and a delayed one for a fused grenade
// lodged there. It dies once: a fused grenade whose time runs out on a vehicle already killed by a
// collector hit neither pays nor counts again.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class DropperMissionScript;

class BombedVehicle : public engine::Component {
public:
    int Health = 10;
    int MaxHealth = 10;                             // the start value, copied when the vehicle is made
    engine::Handle<engine::SceneObject> Arrow;      // target marker
    engine::Handle<engine::SceneObject> Explosion;  // destruction effect, inactive until death
    engine::Handle<DropperMissionScript> missionScript;
    int deathReward = 0;
    bool bmp2 = false, t72 = false;  // the tally it counts under

    void OnCreated() override;

    void GetHit(int damage);
    void Die();
    void StartCountdown(float time);
    bool IsDead() const { return dead_; }
    // A munition in an open compartment is counting down to kill it.
    bool FuseBurning() const { return fuses_ > 0; }

    static void Describe(engine::Describer<BombedVehicle>& d);

private:
    engine::Routine Countdown(float time);
    bool dead_ = false;
    int fuses_ = 0;
};

}  // namespace game
