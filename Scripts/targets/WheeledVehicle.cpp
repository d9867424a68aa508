/*
 * Each physics step first copies the simulated wheel poses to the meshes, then reads the input
 * axes, and last drives the front wheels unless isAI is set.
 */
#include "Scripts/targets/WheeledVehicle.h"

#include <algorithm>

#include "engine/input/InputSystem.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {

// Subtracted from the body's existing centre, so a height of 0.5 becomes -1; a lower centre makes
// the vehicle harder to tip over.
constexpr float kCentreOfMassDrop = 1.5f;

void Follow(const engine::Handle<engine::Wheel>& wheel, const engine::Handle<engine::SceneObject>& mesh) {
    engine::Wheel* w = wheel.Get();
    engine::SceneObject* t = mesh.Get();
    if (!w || !t) return;
    engine::Vec3 p;
    engine::Quat q;
    w->GetWorldPose(p, q);
    t->SetPositionAndRotation(p, q);
}

}  // namespace

void WheeledVehicle::OnCreated() {
    if (engine::RigidBody* body = car.Get()) {
        body->centerOfMass.y -= kCentreOfMassDrop;
        body->Refresh();
    }
}

void WheeledVehicle::OnPhysicsStep() {
    Follow(frontDriverW, frontDriverT);
    Follow(frontPassengerW, frontPassengerT);
    // The shortest list sets the count, so uneven lists never index past an end: sizes 2, 2, 3 and
    // 2 give two pairs.
    size_t rears =
        std::min({rearDriverW.size(), rearPassengerW.size(), rearDriverT.size(), rearPassengerT.size()});
    for (size_t i = 0; i < rears; ++i) {
        Follow(rearDriverW[i], rearDriverT[i]);
        Follow(rearPassengerW[i], rearPassengerT[i]);
    }
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    m_horizontalInput = input ? input->Axis("Horizontal") : 0;
    m_verticalInput = input ? input->Axis("Vertical") : 0;
    m_steeringAngle = maxSteerAngle * m_horizontalInput;
    // The input fields are already updated here; returning now keeps the waypoint driver's wheel
    // values from being overwritten.
    if (isAI) return;
    for (const auto* h : {&frontDriverW, &frontPassengerW})
        if (engine::Wheel* w = h->Get()) {
            w->steerAngle = m_steeringAngle;
            w->motorTorque = motorForce;
            w->brakeTorque = brakeForce;
        }
}

}  // namespace game
