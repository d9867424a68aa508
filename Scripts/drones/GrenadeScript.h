// A munition the bomber drone drops in single play: it hangs kinematic on its hook until released, then
// falls with the drone's velocity and a random spin. The VOG-25, RKG-3 and 60mm steer nose-down and go off
// on their first contact (or fall into a vehicle's open compartment and kill it outright); the RGD-5
// tumbles, bounces and goes off 4.2 s after release, or hands its remaining fuse to the vehicle whose
// compartment it lands in. Outside a dropper mission a grenade only shows its explosion.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class RigidBody;
}

namespace game {

class DropperMissionScript;

class GrenadeScript : public engine::Component {
public:
    float torqueStrength = 10;
    engine::Vec3 targetDirection{0, -1, 0};
    engine::Handle<engine::RigidBody> rb;
    std::string explosion;  // effect template
    float torqueAmount = 10;
    bool isVog25 = false, isRKG3 = false, isRGD5 = false, is60mm = false;
    std::vector<engine::Handle<engine::SceneObject>> rgd5_pins;  // pin and lever, released at the drop
    float explosionRadius = 5;
    float explosionMagnitude = 3;
    bool isExploded = false;
    engine::Handle<DropperMissionScript> dropperMission;
    int vehicleDamage = 0;
    float currentTime = 0;  // RGD-5 fuse time left

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnContactBegin(const engine::Contact& contact) override;
    void OnEnterTrigger(engine::Shape& other) override;

    // Releases the grenade from its hook with the drone's `velocity`.
    void DropGrenade(engine::Vec3 velocity);
    void Explode();
    void ExplodeVisualOnly();
    bool Released() const { return released_; }

    static void Describe(engine::Describer<GrenadeScript>& d);

private:
    engine::Routine Countdown();
    // What the grenade does on touching `touched` (a shape's object) of `hit` (its body's object).
    void Touch(engine::SceneObject& touched, engine::SceneObject& hit, engine::Vec3 at, engine::Vec3 normal);
    void Remove();
    bool released_ = false;
    bool feedCleared_ = false;  // by this grenade's contact, before its explosion
};

}  // namespace game
