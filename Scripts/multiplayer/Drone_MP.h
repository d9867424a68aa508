// One model of a networked drone: its health and hits, its death blast with the soldier check and the
// scenery debris, the blasts of the grenades and rockets it releases, and the reset before the next
// sortie. It sits beside the model's own single-player flight component, which flies it on the owner's
// client; the other clients' copies follow the streamed pose.
#pragma once

#include <string>
#include <vector>

#include "Scripts/drones/NetworkedDrone.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class RigidBody;
namespace audio {
class SoundSource;
}
namespace ui {
class TextLabel;
}
}  // namespace engine

namespace game {

class DroneUniversalMP;
class GameManager;

class Drone_MP : public engine::Component, public NetworkedDrone {
public:
    using ObjectHandle = engine::Handle<engine::SceneObject>;

    float Health = 100;
    float MaxHealth = 100;
    ObjectHandle woundedScreen, camera, smoke;
    std::vector<std::string> explosions;  // blast effect template per warhead or munition index
    std::string currentExplosion;
    engine::Handle<engine::RigidBody> rb;
    engine::Handle<GameManager> manager;
    engine::Handle<engine::Component> cameraAnimator;  // plays "Drone Hit"
    engine::Handle<engine::audio::SoundSource> rotorsSource, soundsSource;
    std::string getHitClip;
    bool isDoomed = false;
    float speed = 0;
    float speedTreshold = 10;
    float startingDrag = 0, startingAngularDrag = 0;
    bool startingUseGravity = true;
    std::vector<bool> startingConstraints;    // position x, y, z, rotation x, y, z
    std::vector<std::string> infantryMaskMP;  // layer names searched for soldiers and drones
    std::vector<float> infantryDamagesMP;
    float infantryDamageMP = 0;  // soldier damage at the blast, and its radius
    std::vector<ObjectHandle> warhead;
    engine::Handle<engine::ui::TextLabel> nameTagText;
    ObjectHandle nameTag;
    std::vector<float> explosionDistance, explosionForce;
    float currentExplosionDistance = 0, currentExplosionForce = 0;
    engine::Vec3 finalPosition{0};
    engine::Handle<engine::Component> dropperDrone, launcherDrone, kamikazeDrone, lancetDrone;
    bool isExplosive = false;
    int lastHitBy = 0;  // actor number of the last player who hit this drone; 0 none
    engine::Handle<DroneUniversalMP> mainDrone;
    ObjectHandle hud;  // the model's own HUD, shown to its pilot only

    void OnCreated() override;
    void OnEnabled() override;
    void OnPhysicsStep() override;
    void OnContactBegin(const engine::Contact& contact) override;

    bool IsMine() const;
    bool IsOwnedHere() const override;
    void SendDropSlot(int slot) override;
    void RequestDrop() override { DropNade(); }
    // Set-up for warhead or munition `w` (not for the loitering munitions).
    void Arm(int w);
    void HandleDamage(float damage, int attacker, const std::string& attackerName);
    void GetDamaged();
    void GetFatallyDamaged();
    void ShowDamage();
    void Explode();
    void ExplodeRemote();
    void Reset();
    void InfantryCheckMP(engine::Vec3 position);
    void DestructibleExplosion();
    void ExplodeOnPosition(engine::Vec3 position, int index);
    void ExplodeOnPositionRemote(engine::Vec3 position, int index);
    void DropNade();
    void LaunchRocket();
    void ShowName(const std::string& name);

    static void Describe(engine::Describer<Drone_MP>& d);

private:
    void SetFlightEnabled(bool on);
    void WatchFromObservationDrone(engine::Vec3 at);
};

}  // namespace game
