#include "Scripts/targets/TrackedVehicle.h"

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {

constexpr float kRadToDeg = 57.29578f;

// Turns a wheel about its own right axis (its axle), so it rolls correctly whichever way the hull faces.
void Roll(engine::SceneObject* o, float degrees, bool invert = false) {
    if (o && degrees != 0) o->Rotate(engine::Vec3(invert ? -degrees : degrees, 0, 0), engine::Space::Self);
}

}  // namespace

// Nodes run opposite to wheels: with three wheels, wheel 0 places node 2 and wheel 2 places node
// 0. Missing nodes or wheels are skipped.
void TrackedVehicle::ShapeBelt(engine::render::TrackBelt* belt, const TransformList& wheels) const {
    if (!belt) return;
    const auto& nodes = belt->nodes;
    size_t n = wheels.size();
    engine::Vec3 forward = Object().Forward();
    auto follow = [&](size_t node, size_t wheel) {
        engine::SceneObject* w = wheels[wheel].Get();
        engine::SceneObject* o = node < nodes.size() ? nodes[node].Get() : nullptr;
        if (!w || !o) return;
        // With the default sizes the node sits 0.31 - 0.1 = 0.21 metres below the axle.
        engine::Vec3 p = w->Position() - Object().UpDir() * (wheelRadius - trackHeight);
        o->SetPosition(p);
        o->LookAt(p + forward * 0.001f, Object().UpDir());
    };
    for (size_t i = 0; i < n; ++i)
        follow(n - 1 - i, i);
    // A belt with more nodes than road wheels closes its loop on a last node at the rearmost wheel.
    if (n > 0 && nodes.size() > n) follow(nodes.size() - 1, n - 1);
}

void TrackedVehicle::OnCreated() {
    if (!rb) rb = engine::HandleTo(Object().Get<engine::RigidBody>());
}

void TrackedVehicle::RestBelts(bool resting) {
    for (const auto* h : {&trackL, &trackR})
        if (engine::render::TrackBelt* belt = h->Get()) belt->SetResting(resting);
}

void TrackedVehicle::OnFrame() {
    engine::RigidBody* body = rb.Get();
    if (!body) return;
    // A hull asleep stands still, and so does everything hung on it: once a pass has put the belts on
    // the resting wheels and the belts have been laid along them at a physics step, every later frame
    // would write the same poses again. Nothing is done until the hull wakes or is moved.
    bool asleep = body->IsSleeping();
    if (asleep && restingPass_ && Object().TransformVersion() == restingVersion_) {
        if (GetRuntime().Clock().physicsSteps > restingStep_) RestBelts(true);
        return;
    }
    RestBelts(false);
    float dt = Time().deltaTime;
    engine::Vec3 forward = Object().Forward();
    auto speedAt = [&](const engine::Handle<engine::SceneObject>& h) {
        engine::SceneObject* o = h.Get();
        engine::Vec3 at = o ? o->Position() : Object().Position();
        return glm::dot(body->GetPointVelocity(at), forward);
    };
    float vL = speedAt(sproketL);
    float vR = speedAt(sproketR);
    float aL = sprocketDuration * vL / wheelRadius * dt * kRadToDeg;
    float aR = sprocketDuration * vR / wheelRadius * dt * kRadToDeg;
    Roll(sproketL.Get(), aL, sprocketsInvert);
    Roll(sproketR.Get(), aR, sprocketsInvert);
    for (const auto& h : wheelsR)
        Roll(h.Get(), aR);
    for (const auto& h : wheelsL)
        Roll(h.Get(), aL);
    Roll(frontL.Get(), aL, sprocketsInvert);
    Roll(frontR.Get(), aR, sprocketsInvert);
    ShapeBelt(trackL.Get(), wheelsL);
    ShapeBelt(trackR.Get(), wheelsR);
    if (engine::render::TrackBelt* l = trackL.Get())
        l->SetScrollPosition(l->scrollPosition - duration * vL * dt);
    if (engine::render::TrackBelt* r = trackR.Get())
        r->SetScrollPosition(r->scrollPosition - duration * vR * dt);
    restingPass_ = asleep;
    restingVersion_ = Object().TransformVersion();
    restingStep_ = GetRuntime().Clock().physicsSteps;
}

void TrackedVehicle::OnDisabled() {
    // Belts left resting would stay still under a hull that someone else drives.
    RestBelts(false);
    restingPass_ = false;
}

}  // namespace game
