/*
 * Carries a firearm's shot from trigger to impact. The trigger methods only set a flag; OnFrame,
 * on the owner's client, checks it against the fire rate, the ammo and canShoot, then calls Shoot.
 * Shoot traces rays or launches a rocket and notifies the other clients, whose counterpart,
 * ShootingGlobal, replays the effects without reporting damage. Pump-action and rocket shots clear
 * canShoot, and the weapon stays blocked until CanShoot or a new OnEnabled sets it again. Ammo
 * comes back all at once in ReloadRoutine, or one round at a time through Shotgun_CheckAmmo for
 * pump action.
 */
#include "Scripts/multiplayer/Weapon.h"

#include <cmath>

#include "Scripts/multiplayer/AARocket.h"
#include "Scripts/multiplayer/DroneUniversalMP.h"
#include "Scripts/multiplayer/MANPADSLockOn.h"
#include "Scripts/multiplayer/SoldierMP.h"
#include "Scripts/multiplayer/StatsScript.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/RoomsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Shape.h"
#include "engine/render/AnimationState.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/TextLabel.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;
using engine::net::CallRecipients;

namespace {

void Play(const Weapon::Animator& a, const std::string& state) {
    if (auto* anim = a.Get()) anim->Play(state);
}

void Show(const Weapon::ObjectHandle& h, bool on) {
    if (SceneObject* o = h.Get()) o->SetActive(on);
}

}  // namespace

void Weapon::Describe(engine::Describer<Weapon>& d) {
    d.Field("Name", &Weapon::Name)
        .Field("weaponExternal", &Weapon::weaponExternal)
        .Field("isAuto", &Weapon::isAuto)
        .Field("isSemi", &Weapon::isSemi)
        .Field("isShotgun", &Weapon::isShotgun)
        .Field("isRocket", &Weapon::isRocket)
        .Field("isPumpAction", &Weapon::isPumpAction)
        .Field("rocketSpawn", &Weapon::rocketSpawn)
        .Field("hitEffect", &Weapon::hitEffect)
        .Field("particlesLocal", &Weapon::particlesLocal)
        .Field("particlesGlobal", &Weapon::particlesGlobal)
        .Field("shotgunEject", &Weapon::shotgunEject)
        .Field("maxAmmo", &Weapon::maxAmmo)
        .Field("currentAmmo", &Weapon::currentAmmo)
        .Field("fireRate", &Weapon::fireRate)
        .Field("recoilStrength", &Weapon::recoilStrength)
        .Field("weaponIcon", &Weapon::weaponIcon)
        .Field("weaponName", &Weapon::weaponName)
        .Field("cameraShotAnimationName", &Weapon::cameraShotAnimationName)
        .Field("shootingMask", &Weapon::shootingMask)
        .Field("playerCamera", &Weapon::playerCamera)
        .Field("shootRange", &Weapon::shootRange)
        .Field("reloadHalfTime", &Weapon::reloadHalfTime)
        .Field("reloadEndTime", &Weapon::reloadEndTime)
        .Field("bulletsModel", &Weapon::bulletsModel)
        .Field("spreadAngle", &Weapon::spreadAngle)
        .Field("pelletCount", &Weapon::pelletCount)
        .Field("damage", &Weapon::damage)
        .Field("handsAnimator", &Weapon::handsAnimator)
        .Field("cameraAnimator", &Weapon::cameraAnimator)
        .Field("bodyAnimator", &Weapon::bodyAnimator)
        .Field("soldierMP", &Weapon::soldierMP)
        .Field("manpads", &Weapon::manpads)
        .Field("PV", &Weapon::PV)
        .Field("shotSource", &Weapon::shotSource)
        .Field("gunshot", &Weapon::gunshot)
        .Field("ammo", &Weapon::ammo)
        .Field("bulletImpactLifetime", &Weapon::bulletImpactLifetime);
    // Nothing in this class calls Shotgun_CheckAmmo, Shotgun_EjectCasing or CanShoot; they are
    // exposed here by name, so a renamed entry breaks whatever refers to it.
    d.Method("TriggerPressed", &Weapon::TriggerPressed)
        .Method("TriggerReleased", &Weapon::TriggerReleased)
        .Method("Reload", &Weapon::Reload)
        .Method("Shotgun_CheckAmmo", &Weapon::Shotgun_CheckAmmo)
        .Method("Shotgun_EjectCasing", &Weapon::Shotgun_EjectCasing)
        .Method("CanShoot", &Weapon::CanShoot);
}

// An empty PV counts as not mine, so such a weapon never fires from OnFrame and its rays never
// report damage.
bool Weapon::IsMine() const {
    const engine::net::NetworkView* view = PV.Get();
    return view && view->IsMine();
}

void Weapon::ShowAmmo() {
    if (auto* text = ammo.Get()) text->SetText(std::to_string(currentAmmo));
}

// Enabling the object is what makes it the carried firearm: the soldier's weapon handle is pointed
// here. Its weaponsAnimator is replaced only if this weapon has a handsAnimator of its own.
void Weapon::OnEnabled() {
    if (SoldierMP* s = soldierMP.Get()) {
        s->weapon = engine::HandleTo(this);
        if (handsAnimator) s->weaponsAnimator = handsAnimator;
    }
    // A firearm put away after a pump or rocket shot, before CanShoot ran, would otherwise come
    // back blocked.
    canShoot = true;
    ShowAmmo();
    Show(weaponIcon, true);
    if (auto* text = weaponName.Get()) text->SetText(Name);
    Show(weaponExternal, true);
}

void Weapon::OnFrame() {
    if (!IsMine()) return;
    const double clock = Time().time;
    if (triggerPressed && clock >= nextFireTime && currentAmmo >= 1 && canShoot) {
        // At 600 shots a minute the gap is 60.0 / 600 = 0.1 s. It counts from this frame's clock,
        // so a slow frame fires one shot and does not catch up on missed ones.
        nextFireTime = clock + 60.0 / fireRate;
        Shoot();
    }
}

void Weapon::Shoot() {
    Play(handsAnimator, "Shot");
    Play(bodyAnimator, "Shot");
    if (!cameraShotAnimationName.empty()) Play(cameraAnimator, cameraShotAnimationName);
    SoldierMP* soldier = soldierMP.Get();
    if (soldier) soldier->ApplyRecoil(-static_cast<float>(recoilStrength));
    int kind = kRifleShot;
    if (isRocket) {
        SceneObject* at = rocketSpawn.Get() ? rocketSpawn.Get() : &Object();
        SceneObject* rocket = nullptr;
        // With a network scene the rocket is created through it as a shared object; without one it
        // is spawned in the local scene alone.
        if (engine::net::NetworkScene* network = engine::net::Network(GetRuntime()))
            rocket = network->Create(kRocketTemplate, at->Position(), at->Rotation());
        else
            rocket = GetScene().Spawn(kRocketTemplate, at->Position(), at->Rotation());
        if (rocket)
            if (auto* r = rocket->Get<AARocket>()) {
                r->target = target;
                r->playerName = soldier && soldier->stats ? soldier->stats->playerName : std::string();
            }
        // This flag, not ammo, holds back a second rocket, as this branch leaves currentAmmo
        // alone. The seeker is stopped along with it, and CanShoot releases both.
        canShoot = false;
        if (MANPADSLockOn* seeker = manpads.Get()) seeker->canLock = false;
        kind = kLauncherShot;
    } else if (isShotgun) {
        // One shell pays for all pellets: with pelletCount 5, five rays are traced and currentAmmo
        // drops by 1. Each pellet that strikes a drone reports its own damage.
        for (int i = 0; i < pelletCount; ++i)
            Ray(true);
        currentAmmo -= 1;
        ShowAmmo();
        if (isPumpAction) canShoot = false;
        kind = kShotgunShot;
    } else {
        Ray(true);
        currentAmmo -= 1;
        ShowAmmo();
    }
    // Sent to the others only, since the owner has already traced the rays and plays the effects
    // here itself.
    if (auto* view = PV.Get()) view->Call("InitiateShootingGlobal", CallRecipients::Others, {kind});
    for (const Effect& e : particlesLocal)
        if (auto* p = e.Get()) p->Play();
    ShotSound();
    if (currentAmmo < 1) Reload();
}

void Weapon::ShotSound() {
    auto* source = shotSource.Get();
    if (!source || gunshot.empty()) return;
    // Slight random changes of pitch and volume keep rapid shots from sounding identical.
    source->pitch = engine::GlobalRandom().Range(0.95f, 1.05f);
    source->volume = engine::GlobalRandom().Range(0.9f, 1.0f);
    source->PlayOneShot(gunshot);
}

void Weapon::Ray(bool owner) {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    SceneObject* camera = playerCamera.Get();
    if (!world || !camera) return;
    engine::Random& random = engine::GlobalRandom();
    float x, y;
    // Points outside the unit circle are drawn again, which makes the spread a round cone instead
    // of a square one: (-1, -1) gives 1 + 1 = 2 and is rejected.
    do {
        x = random.Range(-1, 1);
        y = random.Range(-1, 1);
    } while (x * x + y * y > 1);
    // spreadAngle is the cone's half-angle. At 2 degrees the tangent is about 0.035, so a shot at
    // the rim lands about 3.5 units off centre at a distance of 100.
    const float spread = std::tan(glm::radians(spreadAngle));
    const Vec3 direction = glm::normalize(camera->Forward() + camera->RightDir() * (x * spread) +
                                          camera->UpDir() * (y * spread));
    // With no layer names listed, MaskOf returns every layer.
    const uint32_t mask = MaskOf(shootingMask);
    // The ray starts inside the shooter's own capsule: the first thing past it is what the shot strikes.
    SceneObject* self = soldierMP ? &soldierMP->Object() : Object().Root();
    const engine::RayHit* hit = nullptr;
    // The loop below keeps the nearest foreign hit by comparing distances, whatever order the list
    // has. `hit` points into this list, so the list must stay alive until the end of the method.
    const auto hits = world->RaycastAll(camera->Position(), direction, shootRange, mask);
    for (const engine::RayHit& h : hits)
        if (h.shape && !h.shape->Object().IsChildOf(self) && (!hit || h.distance < hit->distance)) hit = &h;
    if (!hit) return;
    // Marks are made before the ownership test, so replayed shots leave them too. Each client
    // draws its own random spread, so marks need not match between clients.
    if (!hitEffect.empty()) {
        const engine::Quat facing = engine::LookRotation(hit->normal);
        if (SceneObject* mark = GetScene().Spawn(hitEffect, hit->point, facing))
            GetScene().Destroy(mark, bulletImpactLifetime);
    }
    // Without this stop every client replaying the shot would report the same damage again.
    if (!owner || !IsMine()) return;
    SceneObject& struck = hit->shape->Object();
    if (struck.Layer() != layer::kDrone) return;
    SoldierMP* s = soldierMP.Get();
    if (s)
        if (auto* marker = s->hitmarkAnimation.Get()) marker->Play("HitmarkHit");
    // The struck shape may sit on a child object, so the drone component is looked up on the root.
    auto* drone = struck.Root()->Get<DroneUniversalMP>();
    if (!drone || !drone->PV) return;
    engine::net::RoomClient* client = engine::net::Rooms(GetRuntime());
    const int local = client ? client->LocalActor() : 0;
    const std::string name = s && s->stats ? s->stats->playerName : std::string();
    drone->PV->Call("HandleDamage", CallRecipients::EveryoneAndLateJoiners, {damage, local, name});
}

// A launcher shot traces no ray here, because the rocket itself is a separate object that does the
// striking.
void Weapon::ShootingGlobal(int kind) {
    Play(bodyAnimator, "Shot");
    for (const Effect& e : particlesGlobal)
        if (auto* p = e.Get()) p->Play();
    ShotSound();
    if (kind == kShotgunShot)
        for (int i = 0; i < pelletCount; ++i)
            Ray(false);
    else if (kind == kRifleShot)
        Ray(false);
}

void Weapon::Reload() {
    // A full magazine starts nothing, so no animation plays and no call goes out.
    if (currentAmmo < maxAmmo) StartRoutine(ReloadRoutine());
}

engine::Routine Weapon::ReloadRoutine() {
    if (currentAmmo <= 0) Show(bulletsModel, false);
    Play(handsAnimator, "Reload");
    Play(bodyAnimator, "Reload");
    if (auto* view = PV.Get()) view->Call("InitiateReloadingGlobal", CallRecipients::Others);
    co_await engine::Seconds(reloadHalfTime);
    Show(bulletsModel, true);
    // Both times count from the start of the reload: with 1 and 2, the bullets model shows after 1
    // s and the magazine fills after 2 - 1 = 1 s more.
    co_await engine::Seconds(reloadEndTime - reloadHalfTime);
    // Pump-action weapons are left out because Shotgun_CheckAmmo counts their shells in singly.
    if (!isPumpAction) currentAmmo = maxAmmo;
    ShowAmmo();
}

void Weapon::ReloadingGlobal() {
    Play(bodyAnimator, "Reload");
}

// Adds the shell first, then decides whether another cycle is needed: with maxAmmo 5, going from 3
// to 4 plays the cycle again, and going from 4 to 5 ends it.
void Weapon::Shotgun_CheckAmmo() {
    currentAmmo += 1;
    ShowAmmo();
    if (currentAmmo < maxAmmo) Play(handsAnimator, "Reload Cycle");
}

void Weapon::Shotgun_EjectCasing() {
    if (auto* p = shotgunEject.Get()) p->Play();
}

void Weapon::CanShoot() {
    canShoot = true;
    if (isRocket)
        if (MANPADSLockOn* seeker = manpads.Get()) seeker->canLock = true;
}

// ---- handling sounds ----

void WeaponSounds::Describe(engine::Describer<WeaponSounds>& d) {
    d.Field("clack", &WeaponSounds::clack)
        .Field("tshk", &WeaponSounds::tshk)
        .Field("aimClick", &WeaponSounds::aimClick)
        .Field("reload", &WeaponSounds::reload)
        .Field("bolt", &WeaponSounds::bolt)
        .Field("singleBullet", &WeaponSounds::singleBullet);
    d.Method("PlaySound", &WeaponSounds::PlaySound)
        .Method("ResetIndex", &WeaponSounds::ResetIndex)
        .Method("PullOut", &WeaponSounds::PullOut)
        .Method("PullDown", &WeaponSounds::PullDown)
        .Method("AimIn", &WeaponSounds::AimIn)
        .Method("AimOut", &WeaponSounds::AimOut)
        .Method("PlayBolt", &WeaponSounds::PlayBolt)
        .Method("PlaySingleBulletLoad", &WeaponSounds::PlaySingleBulletLoad);
}

// The index advances even past the last clip: with three clips, calls one to three play them in
// order and later calls stay silent until ResetIndex.
void WeaponSounds::PlaySound() {
    if (index < static_cast<int>(clack.size())) Play(clack[index]);
    index += 1;
}

void WeaponSounds::Play(const std::string& clip) {
    if (auto* source = reload.Get(); source && !clip.empty()) source->PlayOneShot(clip);
}

}  // namespace game
