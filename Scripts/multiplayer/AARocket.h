// The anti-aircraft missile of the shoulder launcher ("SA-7 Rocket"), a networked object. It coasts out
// of the tube, lights its motor after engineStartDelay, steers at the locked drone on its owner's client
// and goes off near it (or after selfDestructTime), hurting every networked drone in the blast by its
// distance. The other clients see the flight through the streamed pose and the blast through
// "ExplodeGlobal".
#pragma once

#include <string>

#include "engine/net/NetworkView.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace engine {
class RigidBody;
namespace render {
class ParticleEmitter;
}
}  // namespace engine

namespace game {

class AARocket : public engine::Component {
public:
    engine::Handle<engine::SceneObject> target;
    std::string explosionTemplate;
    std::string playerName;
    bool isTracking = false, enginesRunning = false;
    float launchForce = 10;
    float launchTorque = 10;
    float engineStartDelay = 0.5f;
    float rotationSpeed = 5;
    float acceleration = 50;
    float maxSpeed = 100;
    float detonationRadius = 2;
    float selfDestructTime = 5;
    float explosionRadius = 5;
    float maxDamage = 200;
    std::vector<std::string> droneMask;  // layer names
    engine::Handle<engine::SceneObject> trailParticles, engineParticles, audio;
    engine::Handle<engine::net::NetworkView> PV;
    engine::Handle<engine::RigidBody> rb;

    void OnFirstFrame() override;
    void OnPhysicsStep() override;

    void Explode();
    void ExplodeGlobal();
    // The blast's damage at `distance` metres: maxDamage falling to 0 at explosionRadius.
    float DamageAt(float distance) const;

    static void Describe(engine::Describer<AARocket>& d);

private:
    bool IsMine() const;
    void ShowBlast();
    void DamageStep();
    engine::Routine Motor();
    bool exploded_ = false;
};

}  // namespace game
