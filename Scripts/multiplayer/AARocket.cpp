/*
 * Flies a homing missile on the client that owns it and plays the motor and blast effects on the
 * copies. The first frame starts the motor routine on every client, while the owner also gets the
 * launch push and the self-destruct timer. The motor routine raises the flags that the physics
 * step waits for. Nearness to the target or the timer then sets off the explosion, which sends
 * damage calls to the drones found and removes the object. Once exploded_ is set, a second trigger
 * does nothing.
 */
#include "Scripts/multiplayer/AARocket.h"
#include "Scripts/multiplayer/SoldierMP.h"

#include <algorithm>

#include "Scripts/multiplayer/DroneUniversalMP.h"
#include "Scripts/multiplayer/Drone_MP.h"
#include "engine/audio/SoundSource.h"
#include "engine/net/RoomsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;
using engine::net::CallRecipients;

namespace {

// The trail's model is authored at this scale; left behind it keeps its world size.
constexpr float kTrailScale = 34.592f;

void Show(const engine::Handle<SceneObject>& h, bool on) {
    if (SceneObject* o = h.Get()) o->SetActive(on);
}

}  // namespace

void AARocket::Describe(engine::Describer<AARocket>& d) {
    d.Field("explosionTemplate", &AARocket::explosionTemplate)
        .Field("playerName", &AARocket::playerName)
        .Field("launchForce", &AARocket::launchForce)
        .Field("launchTorque", &AARocket::launchTorque)
        .Field("engineStartDelay", &AARocket::engineStartDelay)
        .Field("rotationSpeed", &AARocket::rotationSpeed)
        .Field("acceleration", &AARocket::acceleration)
        .Field("maxSpeed", &AARocket::maxSpeed)
        .Field("detonationRadius", &AARocket::detonationRadius)
        .Field("selfDestructTime", &AARocket::selfDestructTime)
        .Field("explosionRadius", &AARocket::explosionRadius)
        .Field("maxDamage", &AARocket::maxDamage)
        .Field("droneMask", &AARocket::droneMask)
        .Field("trailParticles", &AARocket::trailParticles)
        .Field("engineParticles", &AARocket::engineParticles)
        .Field("audio", &AARocket::audio)
        .Field("PV", &AARocket::PV)
        .Field("rb", &AARocket::rb);
    // CallLater and the remote call find these methods by the strings given here, so a rename must
    // be made in both places.
    d.Method("Explode", &AARocket::Explode).Method("ExplodeGlobal", &AARocket::ExplodeGlobal);
}

bool AARocket::IsMine() const {
    // With no network view the rocket counts as owned here, so it still flies and explodes outside
    // a room.
    const engine::net::NetworkView* view = PV.Get();
    return !view || view->IsMine();
}

float AARocket::DamageAt(float distance) const {
    // Keeps the division below away from a zero radius. With the default values, 2.5 m from the
    // blast gives 200 * (1 - 0.5) = 100, and anything past 5 m gives 0.
    if (explosionRadius <= 0) return 0;
    return maxDamage * (1 - std::clamp(distance / explosionRadius, 0.0f, 1.0f));
}

void AARocket::OnFirstFrame() {
    if (!PV) PV = engine::HandleTo(Get<engine::net::NetworkView>());
    if (!rb) rb = engine::HandleTo(Get<engine::RigidBody>());
    Show(trailParticles, false);
    Show(engineParticles, false);
    Show(audio, false);
    StartRoutine(Motor());
    if (IsMine()) {
        if (auto* body = rb.Get())
            body->AddForce(Object().Forward() * launchForce, engine::ForceMode::Impulse);
        CallLater("Explode", selfDestructTime);
    } else if (auto* body = rb.Get()) {
        // The owner flies the rocket; this copy follows the streamed pose.
        body->isKinematic = true;
        body->Refresh();
    }
}

engine::Routine AARocket::Motor() {
    co_await engine::Seconds(engineStartDelay);
    // Copies leave both flags false; they still get the engine effect, sound and trail below.
    if (IsMine()) isTracking = enginesRunning = true;
    Show(engineParticles, true);
    Show(audio, true);
    if (SceneObject* sound = audio.Get())
        if (auto* source = sound->Get<engine::audio::SoundSource>()) source->Play();
    if (SceneObject* trail = trailParticles.Get()) {
        trail->SetActive(true);
        if (auto* p = trail->Get<engine::render::ParticleEmitter>()) p->Play();
    }
}

void AARocket::OnPhysicsStep() {
    if (exploded_ || !IsMine()) return;
    const float dt = Time().deltaTime;
    SceneObject* goal = target.Get();
    if (isTracking && goal) {
        const Vec3 to = goal->Position() - Object().Position();
        // Normalizing a zero-length vector would divide by zero, so the rocket keeps its heading
        // when it sits on the goal.
        if (glm::length(to) > 1e-4f) {
            const engine::Quat look = engine::LookRotation(glm::normalize(to));
            // Turns by a share of the remaining angle: at a 0.02 s step, 5 * 0.02 = 0.1 of it, so
            // the turn eases as the nose comes round.
            Object().SetRotation(engine::Slerp(Object().Rotation(), look, rotationSpeed * dt));
        }
    }
    engine::RigidBody* body = rb.Get();
    if (enginesRunning && body) {
        const Vec3 forward = Object().Forward();
        // Puts the whole present speed along the nose, which drops sideways drift left over from
        // the heading before the turn.
        body->SetVelocity(forward * glm::length(body->Velocity()));
        body->AddForce(forward * acceleration, engine::ForceMode::Acceleration);
        if (glm::length(body->Velocity()) > maxSpeed) body->SetVelocity(forward * maxSpeed);
    }
    // The fuse needs tracking and a live goal; without them the self-destruct timer ends the
    // flight. At 2 m the default blast still deals 200 * (1 - 2 / 5) = 120.
    if (isTracking && goal && glm::length(goal->Position() - Object().Position()) <= detonationRadius)
        Explode();
}

void AARocket::ShowBlast() {
    const Vec3 here = Object().Position();
    if (!explosionTemplate.empty()) GetScene().Spawn(explosionTemplate, here, engine::Quat(1, 0, 0, 0));
    if (SceneObject* trail = trailParticles.Get()) {
        // Detached first, or the trail would go with the rocket instead of lasting 4 more seconds.
        trail->SetParent(nullptr, true);
        trail->SetLocalScale(trail->LossyScale() / kTrailScale);
        GetScene().Destroy(trail, 4);
    }
}

void AARocket::Explode() {
    if (exploded_) return;
    exploded_ = true;
    ShowBlast();
    if (IsMine()) {
        // Sent before the object is removed, since the call travels through its own view.
        if (auto* view = PV.Get()) view->Call("ExplodeGlobal", CallRecipients::Others);
        DamageStep();
    }
    if (engine::net::NetworkScene* network = engine::net::Network(GetRuntime()))
        network->Remove(Object());
    else
        GetScene().Destroy(&Object());
}

void AARocket::ExplodeGlobal() {
    if (exploded_) return;
    exploded_ = true;
    ShowBlast();
}

void AARocket::DamageStep() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world) return;
    const uint32_t mask = MaskOf(droneMask);
    engine::net::RoomClient* client = engine::net::Rooms(GetRuntime());
    // 0 stands for no known player; the drone's damage handler gives no kill credit for it.
    const int local = client ? client->LocalActor() : 0;
    const Vec3 here = Object().Position();
    for (engine::Shape* shape : world->OverlapSphere(here, explosionRadius, mask)) {
        // The shape may sit on a child model, while the drone component is looked up on the root.
        SceneObject* root = shape->Object().Root();
        auto* drone = root ? root->Get<DroneUniversalMP>() : nullptr;
        if (!drone || !drone->PV) continue;
        // The networked root stays where the drone was spawned; the shown model is what flies.
        const Drone_MP* model = drone->currentDrone.Get();
        const Vec3 at = model ? model->Object().Position() : root->Position();
        // Goes to everyone, but DroneUniversalMP drops it on clients that do not own the drone, so
        // one call lowers the health once.
        drone->PV->Call("HandleDamage", CallRecipients::Everyone,
                        {DamageAt(glm::length(at - here)), local, playerName});
    }
}

}  // namespace game
