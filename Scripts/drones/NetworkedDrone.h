// What the flight components of a networked drone model see of the match: the model's hit handler, and
// the grenades and rockets that report their blasts to it. The match's classes implement both, so the
// single-player components need nothing of the multiplayer code.
#pragma once

#include "engine/core/Math.h"

namespace game {

class NetworkedDrone {
public:
    virtual ~NetworkedDrone() = default;
    // True on the client that owns the drone.
    virtual bool IsOwnedHere() const = 0;
    // Tells the other clients which drop slot the pilot picked.
    virtual void SendDropSlot(int slot) = 0;
    // Asks every client to drop a munition from the selected slot (the pilot's drop key).
    virtual void RequestDrop() = 0;
};

class NetworkedMunition {
public:
    virtual ~NetworkedMunition() = default;
    // Whose munition this is: its blast, on the owner's client, goes through that drone.
    virtual void ReleasedBy(NetworkedDrone& drone) = 0;
    // Lets a dropped munition fall with the dropping drone's velocity (rockets ignore it).
    virtual void Drop(engine::Vec3 velocity) = 0;
};

}  // namespace game
