// Keyboard driving of a wheeled vehicle with a mouse look from the driver's seat: the front pair steers,
// every wheel drives and brakes (B), the visual wheels follow their colliders, and the driver camera
// turns on a two-axis pivot with its own limits left, right, up and down.
//
// Angles are degrees; a positive steer angle turns right.
#pragma once

#include <vector>

#include "engine/physics/Wheel.h"
#include "engine/scene/Component.h"

namespace game {

class ManualVehicleControl : public engine::Component {
public:
    engine::Handle<engine::Wheel> frontDriverW, frontPassengerW;
    std::vector<engine::Handle<engine::Wheel>> rearDriverW, rearPassengerW;  // the same count on both sides
    engine::Handle<engine::SceneObject> frontDriverT, frontPassengerT;
    std::vector<engine::Handle<engine::SceneObject>> rearDriverT, rearPassengerT;  // paired by index
    float maxSteerAngle = 30;
    float motorForce = 50;   // per wheel at full input
    float brakeForce = 300;  // per wheel while braking
    float m_horizontalInput = 0, m_verticalInput = 0;
    float m_steeringAngle = 0;
    bool m_isBraking = false;
    engine::Handle<engine::SceneObject> driverCamera;  // turned about its local y axis
    engine::Handle<engine::SceneObject> cameraPivot;   // turned about its local x axis
    float mouseSensitivity = 100;
    float verticalClampUp = 80, verticalClampDown = -50;
    float horizontalClampLeft = -90, horizontalClampRight = 120;
    float xRotation = 0, yRotation = 0;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

    void GetInput();
    void HandleCameraControl(float dt);
    void Steer();
    void Accelerate();
    void Brake();
    void UpdateWheelPoses();
    static void UpdateWheelPose(const engine::Wheel* collider, engine::SceneObject* visual);

    static void Describe(engine::Describer<ManualVehicleControl>& d);
};

}  // namespace game
