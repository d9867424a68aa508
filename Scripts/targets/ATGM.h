// A guided anti-tank missile: flies at a constant speed toward its target with a slight upward bias and
// a steady roll. Its template decides what happens on contact.
#pragma once

#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"

namespace game {

class ATGM : public engine::Component {
public:
    engine::Handle<engine::SceneObject> target;
    float forwardSpeed = 20;  // m/s
    float upwardAngle = 1;    // degrees per second of nose-up bias
    float rollSpeed = 10;     // degrees per second
    float turnSpeed = 5;      // degrees per second
    engine::Handle<engine::RigidBody> rb;

    void OnCreated() override;
    void OnPhysicsStep() override;

    static void Describe(engine::Describer<ATGM>& d) {
        d.Field("target", &ATGM::target)
            .Field("forwardSpeed", &ATGM::forwardSpeed)
            .Field("upwardAngle", &ATGM::upwardAngle)
            .Field("rollSpeed", &ATGM::rollSpeed)
            .Field("turnSpeed", &ATGM::turnSpeed);
    }
};

}  // namespace game
