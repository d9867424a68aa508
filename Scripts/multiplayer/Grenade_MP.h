// A grenade or mortar bomb dropped by a networked bomber drone. Every client drops its own copy when the
// drone says so; only the copy on the drone owner's client reports its blast (through the drone), the
// others just vanish there. The VOG-25, RKG-3 and 60 mm go off on impact and steer nose-down as they
// fall; the RGD-5 tumbles and goes off 4.2 s after release.
#pragma once

#include <vector>

#include "Scripts/drones/NetworkedDrone.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class RigidBody;
}

namespace game {

class Drone_MP;

class Grenade_MP : public engine::Component, public NetworkedMunition {
public:
    float torqueStrength = 10;
    engine::Vec3 targetDirection{0, -1, 0};
    engine::Handle<engine::RigidBody> rb;
    float torqueAmount = 10;
    bool isVog25 = false, isRKG3 = false, isRGD5 = false, is60mm = false;
    std::vector<engine::Handle<engine::SceneObject>> rgd5_pins;
    bool isExploded = false;
    float currentTime = 0;
    engine::Handle<Drone_MP> droneMP;
    int index = 0;

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnContactBegin(const engine::Contact& contact) override;

    void DropGrenade(engine::Vec3 velocity);
    void Explode();

    void ReleasedBy(NetworkedDrone& drone) override;
    void Drop(engine::Vec3 velocity) override { DropGrenade(velocity); }

    static void Describe(engine::Describer<Grenade_MP>& d);

private:
    engine::Routine Fuse();
    // An impact munition falls tens of centimetres a step, further than it is wide: the path since the
    // last step is checked, so that it cannot pass through the ground between two steps.
    bool StruckOnTheWay();
    bool tracking_ = false;
    engine::Vec3 lastPosition_{0};
};

}  // namespace game
