/*
 * Input is sampled once per frame into members, and each physics step turns those stored values
 * into steering, motor torque and brake torque on the wheels. After that, the same step moves the
 * visual wheels to the wheel poses. The camera look runs entirely in the frame callback, straight
 * from the mouse axes. Handles are resolved at each use and a null one is skipped, so a vehicle
 * without some wheels or cameras still updates the rest.
 */
#include "Scripts/vehicles/ManualVehicleControl.h"

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

using engine::SceneObject;

void ManualVehicleControl::Describe(engine::Describer<ManualVehicleControl>& d) {
    d.Field("frontDriverW", &ManualVehicleControl::frontDriverW)
        .Field("frontPassengerW", &ManualVehicleControl::frontPassengerW)
        .Field("rearDriverW", &ManualVehicleControl::rearDriverW)
        .Field("rearPassengerW", &ManualVehicleControl::rearPassengerW)
        .Field("frontDriverT", &ManualVehicleControl::frontDriverT)
        .Field("frontPassengerT", &ManualVehicleControl::frontPassengerT)
        .Field("rearDriverT", &ManualVehicleControl::rearDriverT)
        .Field("rearPassengerT", &ManualVehicleControl::rearPassengerT)
        .Field("maxSteerAngle", &ManualVehicleControl::maxSteerAngle)
        .Field("motorForce", &ManualVehicleControl::motorForce)
        .Field("brakeForce", &ManualVehicleControl::brakeForce)
        .Field("driverCamera", &ManualVehicleControl::driverCamera)
        .Field("cameraPivot", &ManualVehicleControl::cameraPivot)
        .Field("mouseSensitivity", &ManualVehicleControl::mouseSensitivity)
        .Field("verticalClampUp", &ManualVehicleControl::verticalClampUp)
        .Field("verticalClampDown", &ManualVehicleControl::verticalClampDown)
        .Field("horizontalClampLeft", &ManualVehicleControl::horizontalClampLeft)
        .Field("horizontalClampRight", &ManualVehicleControl::horizontalClampRight);
}

void ManualVehicleControl::OnFirstFrame() {
    // Three comparisons are enough to prove that all four rear lists have the same length. A
    // mismatch only warns, because UpdateWheelPoses checks its own indices.
    if (rearDriverW.size() != rearPassengerW.size() || rearDriverW.size() != rearDriverT.size() ||
        rearPassengerW.size() != rearPassengerT.size())
        engine::log::Warning("vehicle " + Object().Name() +
                             ": the rear wheel lists differ in length; unpaired wheels are not shown moving");
    if (auto* input = engine::input::InputSystem::Of(GetRuntime())) {
        input->SetCursorLocked(true);
        input->SetCursorVisible(false);
    }
}

void ManualVehicleControl::OnFrame() {
    GetInput();
    HandleCameraControl(Time().deltaTime);
}

void ManualVehicleControl::OnPhysicsStep() {
    Steer();
    Accelerate();
    Brake();
    UpdateWheelPoses();
}

void ManualVehicleControl::GetInput() {
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    // Without an input system the commands fall to zero and false, so the vehicle coasts instead
    // of repeating the last command.
    m_horizontalInput = input ? input->Axis("Horizontal") : 0;
    m_verticalInput = input ? input->Axis("Vertical") : 0;
    m_isBraking = input && input->KeyHeld("B");
}

void ManualVehicleControl::HandleCameraControl(float dt) {
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    const float mx = input ? input->Axis("Mouse X") : 0, my = input ? input->Axis("Mouse Y") : 0;
    // The stored angle itself is clamped, so pushing the mouse past a limit builds up no excess
    // and the view turns back at once. At sensitivity 100, an axis value of 1 over 0.02 s moves it
    // 2 degrees.
    xRotation = engine::Clamp(xRotation - my * mouseSensitivity * dt, verticalClampDown, verticalClampUp);
    yRotation =
        engine::Clamp(yRotation + mx * mouseSensitivity * dt, horizontalClampLeft, horizontalClampRight);
    // Each rotation is written whole, so it replaces any local rotation the object had before.
    if (SceneObject* pivot = cameraPivot.Get())
        pivot->SetLocalRotation(engine::AngleAxis(xRotation, engine::Right()));
    if (SceneObject* cam = driverCamera.Get())
        cam->SetLocalRotation(engine::AngleAxis(yRotation, engine::Up()));
}

void ManualVehicleControl::Steer() {
    // Steering is proportional to the axis: with the default limit, 0.5 gives 15 degrees and -1
    // gives -30.
    m_steeringAngle = maxSteerAngle * m_horizontalInput;
    for (auto* h : {&frontDriverW, &frontPassengerW})
        if (engine::Wheel* w = h->Get()) w->steerAngle = m_steeringAngle;
}

void ManualVehicleControl::Accelerate() {
    // The torque is not shared out between the wheels. Each one gets the full product, so six
    // wheels at full input receive 6 * 50 = 300 in total.
    const float torque = m_verticalInput * motorForce;
    for (auto* h : {&frontDriverW, &frontPassengerW})
        if (engine::Wheel* w = h->Get()) w->motorTorque = torque;
    for (auto* side : {&rearDriverW, &rearPassengerW})
        for (const auto& h : *side)
            if (engine::Wheel* w = h.Get()) w->motorTorque = torque;
}

void ManualVehicleControl::Brake() {
    // Zero is written while the key is up, which releases the wheels again. Motor torque is set
    // separately and is not cut by braking.
    const float torque = m_isBraking ? brakeForce : 0;
    for (auto* h : {&frontDriverW, &frontPassengerW})
        if (engine::Wheel* w = h->Get()) w->brakeTorque = torque;
    for (auto* side : {&rearDriverW, &rearPassengerW})
        for (const auto& h : *side)
            if (engine::Wheel* w = h.Get()) w->brakeTorque = torque;
}

void ManualVehicleControl::UpdateWheelPose(const engine::Wheel* collider, SceneObject* visual) {
    if (!collider || !visual) return;
    engine::Vec3 position;
    engine::Quat rotation;
    collider->GetWorldPose(position, rotation);
    visual->SetPosition(position);
    visual->SetRotation(rotation);
}

void ManualVehicleControl::UpdateWheelPoses() {
    UpdateWheelPose(frontDriverW.Get(), frontDriverT.Get());
    UpdateWheelPose(frontPassengerW.Get(), frontPassengerT.Get());
    // The driver side sets the number of rounds, and the passenger side is checked against its own
    // lengths, so unequal lists are never read out of bounds.
    for (size_t k = 0; k < rearDriverW.size(); ++k) {
        if (k < rearDriverT.size()) UpdateWheelPose(rearDriverW[k].Get(), rearDriverT[k].Get());
        if (k < rearPassengerW.size() && k < rearPassengerT.size())
            UpdateWheelPose(rearPassengerW[k].Get(), rearPassengerT[k].Get());
    }
}

}  // namespace game
