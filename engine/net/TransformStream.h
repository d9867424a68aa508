// Streams its object's world pose from the owner of its network view (on this object or a parent) to
// every other client in the room: the owner sends at the room service's stream rate (unreliable, 1/128 m
// and 10-bit rotation steps), the copies move towards the last pose they heard. A view streams the pose
// of whichever of its TransformStream components is enabled and active: a networked drone switches the
// one on its shown model on and the others off.
#pragma once

#include "engine/scene/Component.h"

namespace engine::net {

class NetworkView;

class TransformStream : public Component {
public:
    bool smoothing = true;     // copies glide towards the heard pose instead of jumping to it
    float smoothingRate = 15;  // per second: the fraction of the gap closed is 1 - exp(-rate * dt)
    float snapDistance = 10;   // metres: a copy further off than this jumps

    static void Describe(Describer<TransformStream>& d) {
        d.Field("smoothing", &TransformStream::smoothing)
            .Field("smoothingRate", &TransformStream::smoothingRate)
            .Field("snapDistance", &TransformStream::snapDistance);
    }

    // A pose heard from the owner (the NetworkScene hands it over).
    void Receive(Vec3 position, Quat rotation);

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    NetworkView* View();
    Handle<NetworkView> view_;
    bool haveTarget_ = false;
    Vec3 targetPosition_{0};
    Quat targetRotation_{1, 0, 0, 0};
    double nextSend_ = 0;
    Vec3 sentPosition_{0};
    Quat sentRotation_{1, 0, 0, 0};
    bool sentOnce_ = false;
};

}  // namespace engine::net
