// One first-person firearm of a soldier: a rifle (one ray a shot), a shotgun (several rays, optionally
// pump action) or the shoulder-launched anti-aircraft launcher (fires the networked "SA-7 Rocket" at the
// drone the lock-on holds). The owner's client decides every shot; the others replay it for sound,
// muzzle flash and impact marks. Only rays that strike the drone layer do damage, through "HandleDamage"
// to the drone's owner. WeaponSounds plays the handling sounds the animations ask for.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/net/NetworkView.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace engine {
namespace audio {
class SoundSource;
}
namespace render {
class AnimationState;
class ParticleEmitter;
}  // namespace render
namespace ui {
class TextLabel;
}
}  // namespace engine

namespace game {

class MANPADSLockOn;
class SoldierMP;

class Weapon : public engine::Component {
public:
    using ObjectHandle = engine::Handle<engine::SceneObject>;
    using Animator = engine::Handle<engine::render::AnimationState>;
    using Effect = engine::Handle<engine::render::ParticleEmitter>;

    static constexpr const char* kRocketTemplate = "SA-7 Rocket";
    enum ShotKind { kRifleShot = 0, kShotgunShot = 1, kLauncherShot = 2 };

    std::string Name;
    ObjectHandle weaponExternal;
    bool isAuto = false, isSemi = false, isShotgun = false, isRocket = false, isPumpAction = false;
    ObjectHandle rocketSpawn;
    std::string hitEffect;  // impact mark template
    std::vector<Effect> particlesLocal, particlesGlobal;
    Effect shotgunEject;
    int maxAmmo = 30, currentAmmo = 30;
    int fireRate = 600;  // shots per minute
    int recoilStrength = 0;
    ObjectHandle weaponIcon;
    engine::Handle<engine::ui::TextLabel> weaponName;
    std::string cameraShotAnimationName;
    std::vector<std::string> shootingMask;  // layer names
    ObjectHandle playerCamera;
    float shootRange = 100;
    float reloadHalfTime = 1, reloadEndTime = 2;
    ObjectHandle bulletsModel;
    float spreadAngle = 2;
    int pelletCount = 5;
    float damage = 0;
    Animator handsAnimator, cameraAnimator, bodyAnimator;
    engine::Handle<SoldierMP> soldierMP;
    engine::Handle<MANPADSLockOn> manpads;
    engine::Handle<engine::net::NetworkView> PV;
    engine::Handle<engine::audio::SoundSource> shotSource;
    std::string gunshot;
    engine::Handle<engine::ui::TextLabel> ammo;
    bool triggerPressed = false;
    bool canShoot = true;
    double nextFireTime = 0;
    float bulletImpactLifetime = 2;
    ObjectHandle target;

    void OnEnabled() override;
    void OnFrame() override;

    void TriggerPressed() { triggerPressed = true; }
    void TriggerReleased() { triggerPressed = false; }
    void Shoot();
    void ShootingGlobal(int kind);
    void Reload();
    void ReloadingGlobal();
    void Shotgun_CheckAmmo();
    void Shotgun_EjectCasing();
    void CanShoot();

    static void Describe(engine::Describer<Weapon>& d);

private:
    bool IsMine() const;
    // One ray within the spread cone; `owner` reports drone hits.
    void Ray(bool owner);
    void ShowAmmo();
    void ShotSound();
    engine::Routine ReloadRoutine();
};

class WeaponSounds : public engine::Component {
public:
    std::vector<std::string> clack;
    std::vector<std::string> tshk;      // pull out, pull down
    std::vector<std::string> aimClick;  // aim in, aim out
    engine::Handle<engine::audio::SoundSource> reload;
    std::string bolt, singleBullet;
    int index = 0;

    void PlaySound();
    void ResetIndex() { index = 0; }
    void PullOut() { Play(tshk, 0); }
    void PullDown() { Play(tshk, 1); }
    void AimIn() { Play(aimClick, 0); }
    void AimOut() { Play(aimClick, 1); }
    void PlayBolt() { Play(bolt); }
    void PlaySingleBulletLoad() { Play(singleBullet); }

    static void Describe(engine::Describer<WeaponSounds>& d);

private:
    void Play(const std::vector<std::string>& list, size_t i) {
        if (i < list.size()) Play(list[i]);
    }
    void Play(const std::string& clip);
};

}  // namespace game
