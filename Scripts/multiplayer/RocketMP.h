// A rocket fired by a networked launcher drone. Every client flies its own copy; on the drone owner's
// client the first contact reports the blast through the drone, and every copy is removed there.
#pragma once

#include "Scripts/drones/NetworkedDrone.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace game {

class Drone_MP;

class RocketMP : public engine::Component, public NetworkedMunition {
public:
    engine::Handle<Drone_MP> droneMP;
    int index = 0;
    bool hasExploded = false;

    void OnPhysicsStep() override;
    void OnContactBegin(const engine::Contact& contact) override;

    void ReleasedBy(NetworkedDrone& drone) override;
    void Drop(engine::Vec3) override {}

    static void Describe(engine::Describer<RocketMP>& d);

private:
    void Explode();
    bool tracking_ = false;
    engine::Vec3 lastPosition_{0};
};

}  // namespace game
