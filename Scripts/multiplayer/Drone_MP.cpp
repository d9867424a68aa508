/*
 * Runs one drone model in a match: its health, its warhead, its crash and the blast it makes. The
 * owner's copy is flown and decides hits and death, while the other copies are kinematic, have
 * flight switched off and replay the effects through the Remote methods. Damage comes in from
 * DroneUniversalMP, wears the drone down through a damaged and a doomed stage, and ends in
 * Explode, which asks the root for a reset. Reset leaves the model hidden until the root sets it
 * up again. OnEnabled must have run first, since it finds the root and the manager and records the
 * body settings that Reset puts back.
 */
#include "Scripts/multiplayer/Drone_MP.h"

#include <algorithm>
#include <set>

#include "Scripts/drones/BlastPasses.h"
#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/DropperDrone.h"
#include "Scripts/drones/Lancet.h"
#include "Scripts/drones/LauncherDrone.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/multiplayer/DroneUniversalMP.h"
#include "Scripts/multiplayer/GameManager.h"
#include "Scripts/multiplayer/StatsScript.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/net/RoomsSystem.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/TextLabel.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;
using engine::net::CallRecipients;

namespace {

void Show(const Drone_MP::ObjectHandle& h, bool on) {
    if (SceneObject* o = h.Get()) o->SetActive(on);
}

// Reads a list set in scene data without trusting its length: index 3 in a list of 2, or a
// negative index, gives the fallback. Callers often pass the present value as fallback, so a
// missing entry changes nothing.
template <class T>
T At(const std::vector<T>& list, int i, T fallback) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[i] : fallback;
}

// The networked player object a shape belongs to: a soldier, or another drone than `self`.
SceneObject* PlayerOf(SceneObject& touched) {
    // Climbs from the touched object towards the root and stops at the nearest player, so a shape
    // deep in a model still leads to its networked object.
    for (SceneObject* o = &touched; o; o = o->Parent()) {
        for (const auto& c : o->Components())
            if (c->Type().name == "SoldierMP") return o;
        if (o->Get<DroneUniversalMP>()) return o;
    }
    return nullptr;
}

bool IsSoldier(const SceneObject& object) {
    for (const auto& c : object.Components())
        if (c->Type().name == "SoldierMP") return true;
    return false;
}

}  // namespace

void Drone_MP::Describe(engine::Describer<Drone_MP>& d) {
    d.Field("Health", &Drone_MP::Health)
        .Field("MaxHealth", &Drone_MP::MaxHealth)
        .Field("woundedScreen", &Drone_MP::woundedScreen)
        .Field("camera", &Drone_MP::camera)
        .Field("smoke", &Drone_MP::smoke)
        .Field("explosions", &Drone_MP::explosions)
        .Field("currentExplosion", &Drone_MP::currentExplosion)
        .Field("rb", &Drone_MP::rb)
        .Field("cameraAnimator", &Drone_MP::cameraAnimator)
        .Field("rotorsSource", &Drone_MP::rotorsSource)
        .Field("soundsSource", &Drone_MP::soundsSource)
        .Field("getHitClip", &Drone_MP::getHitClip)
        .Field("isDoomed", &Drone_MP::isDoomed)
        .Field("speedTreshold", &Drone_MP::speedTreshold)
        .Field("infantryMaskMP", &Drone_MP::infantryMaskMP)
        .Field("infantryDamagesMP", &Drone_MP::infantryDamagesMP)
        .Field("infantryDamageMP", &Drone_MP::infantryDamageMP)
        .Field("warhead", &Drone_MP::warhead)
        .Field("nameTagText", &Drone_MP::nameTagText)
        .Field("nameTag", &Drone_MP::nameTag)
        .Field("explosionDistance", &Drone_MP::explosionDistance)
        .Field("explosionForce", &Drone_MP::explosionForce)
        .Field("currentExplosionDistance", &Drone_MP::currentExplosionDistance)
        .Field("currentExplosionForce", &Drone_MP::currentExplosionForce)
        .Field("isExplosive", &Drone_MP::isExplosive)
        .Field("mainDrone", &Drone_MP::mainDrone)
        .Field("hud", &Drone_MP::hud);
    // These names are how calls made by string reach the handler, so they must stay in step with
    // the methods.
    d.Method("DropNade", &Drone_MP::DropNade)
        .Method("LaunchRocket", &Drone_MP::LaunchRocket)
        .Method("ExplodeOnPosition", &Drone_MP::ExplodeOnPosition)
        .Method("DestructibleExplosion", &Drone_MP::DestructibleExplosion)
        .Method("GetDamaged", &Drone_MP::GetDamaged)
        .Method("GetFatallyDamaged", &Drone_MP::GetFatallyDamaged);
}

bool Drone_MP::IsMine() const {
    const DroneUniversalMP* root = mainDrone.Get();
    // Without a root the model belongs to nobody here: it is not flown and its contacts are
    // ignored.
    return root && root->IsMine();
}

bool Drone_MP::IsOwnedHere() const {
    return IsMine();
}

void Drone_MP::SendDropSlot(int slot) {
    if (auto* root = mainDrone.Get())
        if (auto* view = root->PV.Get()) view->Call("SyncDropSlot", CallRecipients::Others, {slot});
}

void Drone_MP::SetFlightEnabled(bool on) {
    SceneObject& self = Object();
    // A model may carry just some of these, and the missing ones are skipped. The handler itself
    // stays enabled, so a drone that has lost its flight control still takes contacts and damage.
    if (auto* c = self.Get<DroneScript>()) c->SetEnabled(on);
    if (auto* c = self.Get<DropperDrone>()) c->SetEnabled(on);
    if (auto* c = self.Get<LauncherDrone>()) c->SetEnabled(on);
    if (auto* c = self.Get<Lancet>()) c->SetEnabled(on);
}

// ---- enabling a model ----

void Drone_MP::OnCreated() {
    // The model's flight component leaves hits to this handler and hands it its munitions.
    engine::Handle<engine::Component> self(shared_from_this());
    SceneObject& model = Object();
    if (auto* c = model.Get<DroneScript>()) c->droneMP = self;
    if (auto* c = model.Get<LauncherDrone>()) c->droneMP = self;
    if (auto* c = model.Get<Lancet>()) c->droneMP = self;
    if (auto* c = model.Get<DropperDrone>()) {
        c->droneMP = self;
        // Set together with the handler, before OnEnabled decides who flies the model.
        c->isMultiplayer = true;
    }
}

void Drone_MP::OnEnabled() {
    if (!rb) rb = engine::HandleTo(Get<engine::RigidBody>());
    if (!mainDrone) mainDrone = engine::HandleTo(Object().FindInParents<DroneUniversalMP>());
    // Whatever the health and body settings are at this moment becomes the baseline for Reset.
    // Changes made by fatal damage must therefore be undone before the model is enabled again, or
    // they would be recorded as normal.
    MaxHealth = Health;
    if (engine::RigidBody* body = rb.Get()) {
        startingDrag = body->drag;
        startingAngularDrag = body->angularDrag;
        startingUseGravity = body->useGravity;
        // Position x, y, z and then rotation x, y, z; Reset reads the six entries back in this
        // order.
        startingConstraints = {body->freezePositionX, body->freezePositionY, body->freezePositionZ,
                               body->freezeRotationX, body->freezeRotationY, body->freezeRotationZ};
    }
    manager = engine::HandleTo(FindGameManager(GetScene()));
    const bool mine = IsMine();
    if (mine) {
        currentExplosionDistance = At(explosionDistance, 0, currentExplosionDistance);
        // The pilot's own view takes over from the observation drone, which Explode switches on
        // again.
        if (GameManager* m = manager.Get()) Show(m->bayraktar, false);
    } else {
        Show(camera, false);
    }
    // Only the pilot flies the model and sees its HUD; the copies follow the streamed pose.
    Show(hud, mine);
    SetFlightEnabled(mine);
    // A kinematic body ignores forces, so physics does not pull a copy away from the streamed
    // pose.
    if (engine::RigidBody* body = rb.Get()) body->SetKinematic(!mine);
}

void Drone_MP::Arm(int w) {
    if (!warhead.empty()) {
        // Hides every warhead before showing the chosen one, so an earlier choice does not stay
        // visible. An index outside the list shows none.
        for (const auto& h : warhead)
            Show(h, false);
        if (w >= 0 && w < static_cast<int>(warhead.size())) Show(warhead[w], true);
    }
    if (GameManager* m = manager.Get())
        if (SceneObject* spawn = m->droneSpawn.Get())
            Object().SetPositionAndRotation(spawn->Position(), spawn->Rotation());
    // One index picks the radius, force, effect and infantry damage; a list that is too short
    // keeps the value already set.
    currentExplosionDistance = At(explosionDistance, w, currentExplosionDistance);
    currentExplosionForce = At(explosionForce, w, currentExplosionForce);
    currentExplosion = At(explosions, w, currentExplosion);
    infantryDamageMP = At(infantryDamagesMP, w, infantryDamageMP);
    if (auto* bomber = Object().Get<DropperDrone>()) {
        // The manager is handed over before SetupDroneMP runs. With no manager found, the bomber
        // gets an empty handle.
        bomber->manager = engine::Handle<engine::Component>(
            manager.Get() ? manager.Get()->shared_from_this() : std::shared_ptr<engine::Component>());
        bomber->SetupDroneMP();
    }
}

void Drone_MP::ShowName(const std::string& name) {
    if (auto* label = nameTagText.Get()) label->SetText(name);
    // The tag is for the other players; the pilot does not see his own name over his drone.
    Show(nameTag, !IsMine());
}

void Drone_MP::OnPhysicsStep() {
    // Sampled every physics step, because by the time a contact is reported the collision may
    // already have slowed the body.
    if (engine::RigidBody* body = rb.Get()) speed = glm::length(body->Velocity());
}

void Drone_MP::OnContactBegin(const engine::Contact& contact) {
    // The borders of the play area carry this tag, and touching them does not set the drone off.
    if (!contact.otherShape || contact.otherShape->Object().Tag() == tag::Bounds) return;
    if (!Object().ActiveSelf() || !IsMine()) return;
    // Either the drone is explosive and hits faster than the threshold, or it is doomed and goes
    // off at the first touch, however slow.
    if ((speed > speedTreshold && isExplosive) || isDoomed)
        if (auto* root = mainDrone.Get()) root->Explode();
}

// ---- damage ----

void Drone_MP::HandleDamage(float damage, int attacker, const std::string& attackerName) {
    if (!Object().ActiveSelf()) return;  // already down and waiting for the respawn
    lastHitBy = attacker;
    Health -= damage;
    DroneUniversalMP* root = mainDrone.Get();
    // Starting from 100, a hit of 30 leaves 70 and shows damage, a further 55 leaves 15 and dooms
    // the drone, and a further 20 takes it to -5 and explodes it. Exactly 80 shows nothing yet,
    // and exactly 20 still counts as damaged.
    if (Health <= 0) {
        // An attacker of 0 means no player, so no kill is credited and no feed line is sent.
        // Credit goes out before Explode hides the model.
        if (root && lastHitBy != 0) {
            root->PV->Call("AddKillToPlayer", CallRecipients::Everyone, {lastHitBy});
            // A drone is shot down by soldiers; a blast from another drone counts for the drones' side.
            SceneObject* killer = PlayerObjectOf(GetScene(), lastHitBy);
            // A killer who is no longer found counts as "Human", just as a soldier does.
            const std::string team = killer && killer->Get<DroneUniversalMP>() ? "Drone" : "Human";
            root->SendOutKillFeed(attackerName, root->stats ? root->stats->playerName : root->Name, team);
        }
        Explode();
    } else if (Health < 20) {
        GetFatallyDamaged();
    } else if (Health < 80) {
        GetDamaged();
    }
    if (root && root->PV) root->PV->Call("SyncHealth", CallRecipients::OthersAndLateJoiners, {Health});
}

void Drone_MP::ShowDamage() {
    Show(smoke, true);
}

void Drone_MP::GetDamaged() {
    Show(woundedScreen, true);
    // The smoke is the part the other players see, so it is repeated on their side through
    // GetDamagedGlobal. The screen, camera shake and hit sound stay with the pilot.
    Show(smoke, true);
    if (engine::Component* animator = cameraAnimator.Get()) {
        std::string error;
        engine::InvokeMethodWithValues(*animator, "Play", {std::string("Drone Hit")}, error);
    }
    if (auto* source = soundsSource.Get(); source && !getHitClip.empty()) source->PlayOneShot(getHitClip);
    if (auto* root = mainDrone.Get(); root && root->PV)
        root->PV->Call("GetDamagedGlobal", CallRecipients::Others);
}

void Drone_MP::GetFatallyDamaged() {
    GetDamaged();
    // Light drag, gravity and free axes let the drone tumble and fall instead of hovering.
    if (engine::RigidBody* body = rb.Get()) {
        body->drag = 0.1f;
        body->angularDrag = 1;
        body->useGravity = true;
        body->freezePositionX = body->freezePositionY = body->freezePositionZ = false;
        body->freezeRotationX = body->freezeRotationY = body->freezeRotationZ = false;
        body->Refresh();
    }
    // From here on the next contact explodes the drone. Flight is switched off as well, so the
    // pilot's controls no longer hold it up.
    isDoomed = true;
    SetFlightEnabled(false);
    if (auto* rotors = rotorsSource.Get()) rotors->Stop();
}

// ---- blasts ----

void Drone_MP::WatchFromObservationDrone(Vec3 at) {
    GameManager* m = manager.Get();
    SceneObject* recon = m ? m->bayraktar.Get() : nullptr;
    if (!recon) return;
    recon->SetActive(true);
    if (auto* script = recon->Get<ReconScript>()) {
        if (SceneObject* marker = script->explosionPosition.Get()) {
            // Taken off its parent with the world pose kept, so the marker stays at the blast
            // while the observation drone moves on.
            marker->SetParent(nullptr, true);
            marker->SetPosition(at);
        }
        if (SceneObject* cam = script->Camera.Get()) cam->LookAt(at);
    }
}

void Drone_MP::Explode() {
    // A drone that is already hidden has blown up or been reset, so a second trigger in the same
    // life ends here.
    if (!Object().ActiveSelf()) return;
    DroneUniversalMP* root = mainDrone.Get();
    const Vec3 here = Object().Position();
    if (IsMine()) {
        if (root && root->stats) {
            root->stats->deaths += 1;
            // The manager keeps a copy of the count, which is refreshed at each death.
            if (GameManager* m = manager.Get()) m->playerDeaths = root->stats->deaths;
        }
        // Damage to players is worked out on the owner alone; the copies repeat just the effect
        // and the brick blast, so nobody is hurt twice.
        InfantryCheckMP(here);
        if (!currentExplosion.empty()) GetScene().Spawn(currentExplosion, here, engine::Quat(1, 0, 0, 0));
        finalPosition = here;
        WatchFromObservationDrone(here);
        if (root) root->DeathTicketLoss();
    }
    DestructibleExplosion();
    // Goes to the others only, since this client has already counted the death and shown the
    // blast.
    if (root && root->PV) root->PV->Call("ExplodeGlobal", CallRecipients::Others);
    if (root) root->InitiateReset();
    // Hidden here too, so the model disappears even when there is no root to send the reset.
    Object().SetActive(false);
}

void Drone_MP::ExplodeRemote() {
    // The copy's version of Explode: no infantry damage, no death count and no reset, which the
    // owner deals with.
    const Vec3 here = Object().Position();
    if (!currentExplosion.empty()) GetScene().Spawn(currentExplosion, here, engine::Quat(1, 0, 0, 0));
    DestructibleExplosion();
    Object().SetActive(false);
}

void Drone_MP::Reset() {
    if (IsMine()) {
        Show(woundedScreen, false);
        // Health is restored on the owner and then sent out, so the copies do not keep the value
        // from the last hit.
        Health = MaxHealth;
        if (auto* root = mainDrone.Get(); root && root->PV)
            root->PV->Call("SyncHealth", CallRecipients::Others, {Health});
        if (auto* c = Object().Get<DroneScript>()) c->ResetJoystick();
        if (auto* c = Object().Get<DropperDrone>()) c->ResetJoystick();
    }
    // Runs on every client, so the copies also start the next life from the spawn point.
    if (GameManager* m = manager.Get())
        if (SceneObject* spawn = m->droneSpawn.Get())
            Object().SetPositionAndRotation(spawn->Position(), spawn->Rotation());
    Show(smoke, false);
    isDoomed = false;
    if (auto* rotors = rotorsSource.Get()) rotors->Play();
    if (engine::RigidBody* body = rb.Get()) {
        body->drag = startingDrag;
        body->angularDrag = startingAngularDrag;
        body->useGravity = startingUseGravity;
        // The list is filled in OnEnabled when a body exists. On a model that was never enabled it
        // is empty, and the axes are left alone.
        if (startingConstraints.size() == 6) {
            body->freezePositionX = startingConstraints[0];
            body->freezePositionY = startingConstraints[1];
            body->freezePositionZ = startingConstraints[2];
            body->freezeRotationX = startingConstraints[3];
            body->freezeRotationY = startingConstraints[4];
            body->freezeRotationZ = startingConstraints[5];
        }
        body->Refresh();
    }
    // A reset drone waits hidden; SetupUMPDrone makes it active again for the next life.
    Object().SetActive(false);
}

void Drone_MP::InfantryCheckMP(Vec3 position) {
    // One number serves as both the reach and the greatest damage: with 10, a target 4 m away
    // takes 10 * (1 - 4 / 10) = 6.
    const float r = infantryDamageMP;
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    DroneUniversalMP* root = mainDrone.Get();
    engine::net::RoomClient* client = engine::net::Rooms(GetRuntime());
    if (!world || r <= 0 || !root) return;
    uint32_t mask = 0;
    for (const std::string& layerName : infantryMaskMP)
        mask |= LayerMask(layerName);
    // An empty list means every layer, not none.
    if (infantryMaskMP.empty()) mask = engine::layers::kAll;
    std::set<SceneObject*> hit;
    for (engine::Shape* shape : world->OverlapSphere(position, r, mask)) {
        SceneObject* target = PlayerOf(shape->Object());
        // A player has several shapes but takes damage once. One found covered is not put in the
        // set, so another of its shapes may still be tried.
        if (!target || target == &root->Object() || hit.count(target)) continue;
        const bool soldier = IsSoldier(*target);
        // A soldier is aimed at chest height; a drone at its shown model.
        Vec3 aim = soldier ? target->Position() + Vec3(0, 2, 0) : shape->Object().Position();
        const float d = glm::length(aim - position);
        const Vec3 direction = BlastDirection(position, aim);
        bool covered = false;
        // Walks the hits along the line to the target, relying on them coming nearest first. The
        // blasting drone's own shapes are passed over, and the next hit decides: the target itself
        // means a clear line, while a wall or another player means cover. No hit at all also
        // counts as clear.
        for (const engine::RayHit& ray : world->RaycastAll(position, direction, d)) {
            if (!ray.shape) continue;
            SceneObject* owner = PlayerOf(ray.shape->Object());
            if (owner == &root->Object()) continue;  // the blasting drone itself
            if (owner != target) {
                covered = true;
                engine::log::Info(target->Name() + " is covered by " + ray.shape->Object().Name());
            }
            break;
        }
        if (covered) continue;
        // The clamp keeps the result from going below zero when the aim point lies beyond the
        // radius, though one of the target's shapes was inside it.
        const float damage = r * std::clamp(1 - d / r, 0.0f, 1.0f);
        engine::log::Info("Hit: " + target->Name() + " for " + std::to_string(damage) + " damage");
        hit.insert(target);
        auto* view = target->Get<engine::net::NetworkView>();
        if (!view) continue;
        const int local = client ? client->LocalActor() : 0;
        const std::string pilot = root->stats ? root->stats->playerName : root->Name;
        // Sent just to the player who owns the target, because that client keeps the health that
        // counts.
        view->Call(soldier ? "ApplyDamage" : "HandleDamage", CallRecipients::OnePlayer,
                   {damage, local, pilot}, view->ownerActor);
    }
}

void Drone_MP::DestructibleExplosion() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    const float R = currentExplosionDistance, F = currentExplosionForce;
    if (!world || R <= 0) return;
    const Vec3 centre = Object().Position();
    for (engine::Shape* shape : world->OverlapSphere(centre, R, LayerMask(layer::Bricks))) {
        engine::RigidBody* body = shape->Body();
        if (!body) continue;
        // Bricks stand still as kinematic bodies and would ignore the push, so they are released
        // first.
        body->SetKinematic(false);
        const Vec3 brick = shape->Object().Position();
        const float falloff = std::clamp(1 - glm::length(brick - centre) / R, 0.0f, 1.0f);
        // The push fades with distance: with a radius of 10 and a force of 50, a brick 4 m away
        // gets 50 * 0.6 = 30. The spin below uses the full force around a random axis, so bricks
        // may land differently on each client.
        body->AddForce(BlastDirection(centre, brick) * (F * falloff), engine::ForceMode::Impulse);
        body->AddTorque(RandomSpinAxis() * F, engine::ForceMode::Impulse);
    }
}

void Drone_MP::ExplodeOnPosition(Vec3 position, int index) {
    if (IsMine()) {
        // Set first, because InfantryCheckMP reads its radius and damage from this field. Unlike
        // Explode, this blast neither hides nor resets the drone.
        infantryDamageMP = At(infantryDamagesMP, index, infantryDamageMP);
        InfantryCheckMP(position);
        // With no entry for the index the effect is left out; the other values fall back to what
        // was last used.
        if (std::string effect = At(explosions, index, std::string()); !effect.empty())
            GetScene().Spawn(effect, position, engine::QuatFromEuler(Vec3(-90, 90, 0)));
        finalPosition = position;
        WatchFromObservationDrone(position);
    }
    // Stored before DestructibleExplosion, which takes its radius and force from these fields.
    currentExplosionForce = At(explosionForce, index, currentExplosionForce);
    currentExplosionDistance = At(explosionDistance, index, currentExplosionDistance);
    DestructibleExplosion();
    if (auto* root = mainDrone.Get(); root && root->PV)
        root->PV->Call("ExplodeOnPositionGlobal", CallRecipients::Others, {position, index});
}

void Drone_MP::ExplodeOnPositionRemote(Vec3 position, int index) {
    // The same effect and brick blast as on the owner, without the player damage or the camera
    // work.
    if (std::string effect = At(explosions, index, std::string()); !effect.empty())
        GetScene().Spawn(effect, position, engine::QuatFromEuler(Vec3(-90, 90, 0)));
    currentExplosionForce = At(explosionForce, index, currentExplosionForce);
    currentExplosionDistance = At(explosionDistance, index, currentExplosionDistance);
    DestructibleExplosion();
}

void Drone_MP::DropNade() {
    // Sent to everyone including this client, so the pilot's own drop also happens through
    // DropNadeAll and must not be made here as well.
    if (auto* root = mainDrone.Get(); root && root->PV)
        root->PV->Call("DropNadeAll", CallRecipients::Everyone);
}

void Drone_MP::LaunchRocket() {
    // As with DropNade, the launch itself happens when LaunchRocketAll arrives, on the pilot's
    // client too.
    if (auto* root = mainDrone.Get(); root && root->PV)
        root->PV->Call("LaunchRocketAll", CallRecipients::Everyone);
}

}  // namespace game
