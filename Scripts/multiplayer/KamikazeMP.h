// The kamikaze drone flown in a match: the single-player flight, HUD and warhead table, but its contacts
// count on the owner's client only, and its blast is only seen: the effect, the observation drone's view
// and the drone gone. What the blast does to players and scenery is the networked drone's (Drone_MP).
#pragma once

#include "Scripts/drones/DroneScript.h"

namespace game {

class KamikazeMP : public DroneScript {
public:
    engine::Handle<engine::SceneObject> lastHit;  // root of what the drone struck

    void OnFirstFrame() override;
    void OnContactBegin(const engine::Contact& contact) override;

    // True on the client that owns the drone (and whenever no room is joined).
    bool IsMine() const;

    static void Describe(engine::Describer<KamikazeMP>& d);

private:
    void Arm();
    void ExplodeMP(const engine::Contact& contact);
};

}  // namespace game
