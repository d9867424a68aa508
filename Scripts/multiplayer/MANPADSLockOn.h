// The seeker of the shoulder-launched anti-aircraft launcher. Every 0.2 s it looks for drones in a cone
// in front of the launcher with a clear line of sight; once the operator has kept one there for
// lockOnTime seconds it hands that drone to the firearm as its target. Losing every drone, or the
// firearm forbidding locks while it reloads, starts the count again.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace engine::audio {
class SoundSource;
}

namespace game {

class Weapon;

class MANPADSLockOn : public engine::Component {
public:
    static constexpr float kCheckInterval = 0.2f;

    engine::Handle<engine::SceneObject> lockStartPosition;
    float lockOnAngle = 30;  // degrees, the whole cone
    float lockOnRange = 200;
    float lockOnTime = 3;
    std::vector<std::string> droneLayer, obstructionLayer;  // layer names
    engine::Handle<engine::audio::SoundSource> lockingSound, lockedSound;
    bool canLock = true;
    bool isLockless = true, isLocking = false, isLocked = false;
    engine::Handle<Weapon> weapon;
    float lockTimer = 0;

    void OnFirstFrame() override;
    // One look through the cone.
    void CheckTarget();

    static void Describe(engine::Describer<MANPADSLockOn>& d);

private:
    engine::Routine Search();
    void SetTarget(engine::SceneObject* drone);
};

}  // namespace game
