// Manual driving of a wheeled vehicle: steering, all-wheel drive, the brake beside the motor, the visual
// wheels and the driver's look limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Scripts/vehicles/ManualVehicleControl.h"
#include "engine/physics/Wheel.h"
#include "tests/vehicles/VehicleFixture.h"

namespace vehicles_test {
namespace {

// Car appends to the wheel list without clearing it, so a test calls it once. The tests depend on
// the list's order, in which the first two entries are the front pair.
class CarScene : public VehicleScene {
protected:
    // A 1500 kg box on two front and four rear wheels, each with its visual wheel, and a driver camera
    // on its pivot; facing +z.
    game::ManualVehicleControl* Car(Vec3 at = {0, 1, 0}) {
        SceneObject* car = scene().CreateObject("Car");
        // Inactive while it is built, so that the script starts with its wheels, meshes and
        // cameras already assigned.
        car->SetActive(false);
        car->SetPosition(at);
        car->Add<BoxShape>()->size = {1.8f, 1, 5};
        body = car->Add<RigidBody>();
        body->mass = 1500;
        auto* c = car->Add<game::ManualVehicleControl>();
        // Adds a wheel collider under the car and records it, so the order of the calls below
        // decides the indices in the list.
        auto wheel = [&](float x, float z) {
            SceneObject* w = scene().CreateObject("Wheel Collider", car);
            w->SetLocalPosition({x, -0.2f, z});
            Wheel* wheel = w->Add<Wheel>();
            wheel->radius = 0.4f;
            wheels.push_back(wheel);
            return HandleTo(wheel);
        };
        // The meshes are not children of the car, so they move along only if the script places
        // them.
        auto visual = [&] { return scene().CreateObject("Wheel Mesh")->Self(); };
        c->frontDriverW = wheel(-0.9f, 1.8f);
        c->frontPassengerW = wheel(0.9f, 1.8f);
        c->frontDriverT = visual();
        c->frontPassengerT = visual();
        for (float z : {-0.6f, -1.8f}) {
            c->rearDriverW.push_back(wheel(-0.9f, z));
            c->rearPassengerW.push_back(wheel(0.9f, z));
            c->rearDriverT.push_back(visual());
            c->rearPassengerT.push_back(visual());
        }
        // The camera hangs below the pivot so that looking up and down turns the pivot while
        // looking sideways turns the camera.
        SceneObject* pivot = scene().CreateObject("Camera Pivot", car);
        SceneObject* cam = scene().CreateObject("Driver Camera", pivot);
        c->cameraPivot = pivot->Self();
        c->driverCamera = cam->Self();
        car->SetActive(true);
        rt.RunFrames(1);
        return c;
    }

    // The closing frame lets the releases take effect, so the next case starts with no key held.
    void Release(const std::vector<const char*>& keys) {
        for (const char* k : keys)
            Key(k, false);
        rt.RunFrames(1);
    }

    // Sends relative motion and runs one frame, so each call is one look step of 0.02 s.
    void Mouse(Vec2 delta) {
        input::InputEvent e;
        e.kind = input::InputEventKind::MouseMove;
        e.delta = delta;
        input.Inject(e);
        rt.RunFrames(1);
    }

    RigidBody* body = nullptr;
    std::vector<Wheel*> wheels;  // front driver, front passenger, then rear driver/passenger pairs
};

TEST_F(CarScene, KeysSteerTheFrontPairAndDriveAndBrakeEveryWheel) {
    struct Case {
        std::vector<const char*> keys;
        float steer, motor, brake;
    };
    // A and D steer by 30 degrees, W and S give a torque of 50 either way and B brakes with 300.
    // The brake does not cancel the motor: with W and B both values are set.
    const std::vector<Case> cases{
        {{}, 0, 0, 0},      {{"A"}, -30, 0, 0},       {{"D"}, 30, 0, 0},  {{"W"}, 0, 50, 0},
        {{"S"}, 0, -50, 0}, {{"W", "B"}, 0, 50, 300}, {{"B"}, 0, 0, 300}, {{"A", "S", "B"}, -30, -50, 300},
    };
    game::ManualVehicleControl* c = Car();
    for (const Case& k : cases) {
        std::string what;
        for (const char* key : k.keys) {
            Key(key, true);
            what += key;
        }
        rt.RunFrames(2);  // the input of one frame drives the next frame's physics step
        EXPECT_EQ(c->m_steeringAngle, k.steer) << what;
        for (size_t i = 0; i < wheels.size(); ++i) {
            // Only the first two wheels steer, while torque and brake go to all six.
            EXPECT_EQ(wheels[i]->steerAngle, i < 2 ? k.steer : 0) << what << " wheel " << i;
            EXPECT_EQ(wheels[i]->motorTorque, k.motor) << what << " wheel " << i;
            EXPECT_EQ(wheels[i]->brakeTorque, k.brake) << what << " wheel " << i;
        }
        Release(k.keys);
    }
}

TEST_F(CarScene, TheBrakeHoldsTheCarAgainstTheMotor) {
    Ground();
    game::ManualVehicleControl* c = Car({0, 0.9f, 0});
    rt.RunSeconds(1);  // settle on the springs
    Key("W", true);
    Key("B", true);
    rt.RunSeconds(3);
    EXPECT_LT(glm::length(body->Velocity()), 0.2f) << "the brake of 300 should outweigh the motor's 50";
    // W is still held, so the motor's torque is unchanged. That the car now drives off shows it
    // was the brake that held it, not a lack of drive.
    Key("B", false);
    rt.RunSeconds(3);
    EXPECT_GT(c->Object().Position().z, 0.5f) << "without the brake the car should drive off";
}

TEST_F(CarScene, VisualWheelsTakeTheirCollidersPose) {
    Ground();
    game::ManualVehicleControl* c = Car({0, 0.9f, 0});
    // Driving and steering together moves the colliders away from their starting pose, so meshes
    // placed only once would be left behind.
    Key("W", true);
    Key("A", true);
    rt.RunSeconds(1);
    std::vector<std::pair<Handle<Wheel>, Handle<SceneObject>>> pairs{
        {c->frontDriverW, c->frontDriverT}, {c->frontPassengerW, c->frontPassengerT}};
    // The rear lists run in parallel: index k names the same axle in the collider and mesh lists.
    for (size_t k = 0; k < c->rearDriverW.size(); ++k) {
        pairs.push_back({c->rearDriverW[k], c->rearDriverT[k]});
        pairs.push_back({c->rearPassengerW[k], c->rearPassengerT[k]});
    }
    for (auto& [w, t] : pairs) {
        Vec3 p;
        Quat q;
        w->GetWorldPose(p, q);
        EXPECT_LT(glm::distance(p, t->Position()), 0.05f) << w->Object().Path();
    }
}

TEST_F(CarScene, TheDriverLookStopsAtItsFourLimits) {
    game::ManualVehicleControl* c = Car();
    struct Case {
        Vec2 delta;  // mouse pixels; 0.1 axis units each, 100 degrees per unit per second, 0.02 s
        float x, y;
    };
    // The cases build on each other, as one car keeps its angles. -100 px gives 100 * 0.1 * 100 *
    // 0.02 = 20 degrees with the sign flipped, and the large moves run into 80, -50, -90 and 120.
    // The last turns 120 back to 100, while the pitch is already at its limit and stays at -50.
    for (const Case& k :
         {Case{{0, -100}, 20, 0}, Case{{0, -10000}, 80, 0}, Case{{0, 10000}, -50, 0},
          Case{{-10000, 0}, -50, -90}, Case{{10000, 0}, -50, 120}, Case{{-100, 100}, -50, 100}}) {
        Mouse(k.delta);
        EXPECT_NEAR(c->xRotation, k.x, 1e-3f) << k.delta.x << ", " << k.delta.y;
        EXPECT_NEAR(c->yRotation, k.y, 1e-3f) << k.delta.x << ", " << k.delta.y;
        // The pivot takes only the pitch and the camera only the yaw. Mixing both into one object
        // would fail these two checks.
        EXPECT_GT(std::fabs(glm::dot(c->cameraPivot->LocalRotation(), AngleAxis(c->xRotation, Right()))),
                  1 - 1e-6f);
        EXPECT_GT(std::fabs(glm::dot(c->driverCamera->LocalRotation(), AngleAxis(c->yRotation, Up()))),
                  1 - 1e-6f);
    }
    EXPECT_TRUE(input.CursorLocked());
    EXPECT_FALSE(input.CursorVisible());
}

}  // namespace
}  // namespace vehicles_test
