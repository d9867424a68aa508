// Keeps a wheeled vehicle's wheel meshes on their wheel simulations and holds its drive settings. When
// the waypoint driver steers (isAI), it leaves steering and torque alone; otherwise the front wheels
// steer with the "Horizontal" axis and pull with motorForce.
#pragma once

#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Component.h"

namespace game {

class WheeledVehicle : public engine::Component {
public:
    using WheelList = std::vector<engine::Handle<engine::Wheel>>;
    using TransformList = std::vector<engine::Handle<engine::SceneObject>>;

    engine::Handle<engine::RigidBody> car;
    engine::Handle<engine::Wheel> frontDriverW, frontPassengerW;
    WheelList rearDriverW, rearPassengerW;
    engine::Handle<engine::SceneObject> frontDriverT, frontPassengerT;
    TransformList rearDriverT, rearPassengerT;
    float maxSteerAngle = 30;
    float motorForce = 50;
    float brakeForce = 0;
    float m_horizontalInput = 0;
    float m_verticalInput = 0;
    float m_steeringAngle = 0;
    bool isAI = false;

    void OnCreated() override;
    void OnPhysicsStep() override;

    static void Describe(engine::Describer<WheeledVehicle>& d) {
        d.Field("car", &WheeledVehicle::car)
            .Field("frontDriverW", &WheeledVehicle::frontDriverW)
            .Field("frontPassengerW", &WheeledVehicle::frontPassengerW)
            .Field("rearDriverW", &WheeledVehicle::rearDriverW)
            .Field("rearPassengerW", &WheeledVehicle::rearPassengerW)
            .Field("frontDriverT", &WheeledVehicle::frontDriverT)
            .Field("frontPassengerT", &WheeledVehicle::frontPassengerT)
            .Field("rearDriverT", &WheeledVehicle::rearDriverT)
            .Field("rearPassengerT", &WheeledVehicle::rearPassengerT)
            .Field("maxSteerAngle", &WheeledVehicle::maxSteerAngle)
            .Field("motorForce", &WheeledVehicle::motorForce)
            .Field("brakeForce", &WheeledVehicle::brakeForce)
            .Field("isAI", &WheeledVehicle::isAI);
    }
};

}  // namespace game
