// Target driving in a real headless scene: the waypoint drivers on the engine's wheels, the tracked
// drive's test mode, the track animation and the anti-tank missile.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Angles.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/ATGM.h"
#include "Scripts/targets/GAZTigr.h"
#include "Scripts/targets/TankVehicle.h"
#include "Scripts/targets/TrackedVehicle.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehicleAI.h"
#include "Scripts/targets/VehicleComponents.h"
#include "Scripts/targets/WheeledVehicle.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyNames.h"
#include "engine/input/Module.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/render/AnimationState.h"
#include "engine/render/Module.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/TrackBelt.h"
#include "engine/scene/Content.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"
#include "tests/targets/TargetsRuntime.h"

namespace {

using namespace engine;

class DriveScene : public ::testing::Test {
protected:
    DriveScene() {
        targets_test::RegisterTargetComponents(rt);
        rt.ResetScene("Drive");
    }

    Scene& scene() { return rt.GetScene(); }

    // The slab is 1 m thick and centred at y = -0.5, which puts its upper face at y = 0. Spawn
    // heights in the tests are measured from there.
    void Ground() {
        SceneObject* g = scene().CreateObject("Ground");
        g->SetLayer(game::layer::kGround);
        g->SetPosition({0, -0.5f, 0});
        g->Add<BoxShape>()->size = {400, 1, 400};
    }

    SceneObject* Point(Vec3 at) {
        SceneObject* o = scene().CreateObject("Waypoint");
        o->SetPosition(at);
        return o;
    }

    // A 1500 kg box on four wheels (front pair at z = +1.4, rear pair at z = -1.4), facing +z. Built
    // inactive so the caller can wire the driver before its creation hook runs.
    SceneObject* Car(Vec3 at) {
        SceneObject* car = scene().CreateObject("Car");
        // Tests that wire the car themselves have to call SetActive(true) once their handles are
        // set; DrivenCar does so for its callers.
        car->SetActive(false);
        car->SetPosition(at);
        car->SetTag(std::string(game::tag::Vehicle));
        car->Add<BoxShape>()->size = {1.8f, 1, 4};
        body = car->Add<RigidBody>();
        body->mass = 1500;
        // The loop order fixes the indices the tests use: wheels[0] and wheels[1] are the front
        // pair at x = -0.9 and +0.9, wheels[2] and wheels[3] the rear pair in the same order.
        for (float z : {1.4f, -1.4f})
            for (float x : {-0.9f, 0.9f}) {
                SceneObject* w = scene().CreateObject(z > 0 ? "Front Wheel" : "Rear Wheel", car);
                w->SetLocalPosition({x, -0.2f, z});
                Wheel* wheel = w->Add<Wheel>();
                wheel->radius = 0.4f;
                wheels.push_back(wheel);
            }
        return car;
    }

    // Steering every wheel alike would crab the car sideways, so a scene gives the driver the front
    // wheels; the speed-limit case adds the rear ones to see them lose their torque.
    game::VehicleAI* DrivenCar(Vec3 at, std::vector<Vec3> route, bool allWheels = false) {
        SceneObject* car = Car(at);
        auto* ai = car->Add<game::VehicleAI>();
        // The route keeps the order of the argument, so currentWaypointIndex in a test is an index
        // into the list it passed.
        for (Vec3 p : route)
            ai->waypoints.push_back(Point(p)->Self());
        // Front wheels are picked by local z > 0 from the shared list. Wheels left over from an
        // earlier scene would be picked too, so callers that rebuild must clear the list first.
        for (Wheel* w : wheels)
            if (allWheels || w->Object().LocalPosition().z > 0) ai->wheelColliders.push_back(HandleTo(w));
        car->SetActive(true);
        return ai;
    }

    // A 3 t hull on three wheels a side; `leftTrackWheels` take the right-hand (+x) wheels so that the
    // larger torque on the far side turns the hull toward its waypoint.
    game::TankVehicle* Tank(Vec3 at, bool drivable = false) {
        // The hull is returned inactive, unlike the one from DrivenCar: callers still have to add
        // waypoints, a turret or a Vehicle before they activate it.
        SceneObject* hull = scene().CreateObject("Tank");
        hull->SetActive(false);
        hull->SetPosition(at);
        hull->SetTag(std::string(game::tag::Vehicle));
        hull->Add<BoxShape>()->size = {2.4f, 1, 5};
        body = hull->Add<RigidBody>();
        body->mass = 3000;
        auto* tank = hull->Add<game::TankVehicle>();
        tank->ISDRIVABLE = drivable;
        for (float x : {-1.1f, 1.1f})
            for (float z : {-1.8f, 0.0f, 1.8f}) {
                SceneObject* w = scene().CreateObject("Road Wheel", hull);
                w->SetLocalPosition({x, -0.2f, z});
                Wheel* wheel = w->Add<Wheel>();
                wheel->radius = 0.4f;
                // These wheels are never steered, so the hull can turn only by skidding. The low
                // sideways grip lets unequal track torques swing it round.
                wheel->sidewaysStiffness = 0.15f;
                (x > 0 ? tank->leftTrackWheels : tank->rightTrackWheels).push_back(HandleTo(wheel));
                // Both sides also go into the shared list, six wheels in a row, for checks that do
                // not care which track a wheel belongs to.
                wheels.push_back(wheel);
            }
        // The expected torques in the tank tests are worked out from this 600, for example 1200 on
        // one track and 0 on the other in a turn.
        tank->maxMotorTorque = 600;
        return tank;
    }

    // A hull with three road wheels a side, sprockets, idlers and a belt a side over seven nodes, all
    // turned and laid by the track animation.
    game::TrackedVehicle* TrackedHull(Vec3 at, bool gravity) {
        // This hull has no Wheel components. It moves by its rigid body alone, and the track parts
        // are plain child objects for the animation to pose, so the shared wheel list stays empty.
        SceneObject* hull = scene().CreateObject("Hull");
        hull->SetActive(false);
        hull->SetPosition(at);
        hull->Add<BoxShape>()->size = {2, 1, 5};
        body = hull->Add<RigidBody>();
        body->useGravity = gravity;
        auto* anim = hull->Add<game::TrackedVehicle>();
        anim->rb = HandleTo(body);
        auto make = [&](const std::string& name, Vec3 local) {
            SceneObject* o = scene().CreateObject(name, hull);
            o->SetLocalPosition(local);
            return o;
        };
        // Road wheels run from front to back: z = 1.5, 0 and -1.5 for i = 0, 1 and 2.
        for (int i = 0; i < 3; ++i) {
            anim->wheelsL.push_back(make("Wheel L", {-1, 0, 1.5f - 1.5f * i})->Self());
            anim->wheelsR.push_back(make("Wheel R", {1, 0, 1.5f - 1.5f * i})->Self());
        }
        anim->sproketL = make("Sprocket L", {-1, 0.3f, -2.2f})->Self();
        anim->sproketR = make("Sprocket R", {1, 0.3f, -2.2f})->Self();
        anim->frontL = make("Idler L", {-1, 0.3f, 2.2f})->Self();
        anim->frontR = make("Idler R", {1, 0.3f, 2.2f})->Self();
        // One inactive link object serves both belts as their link.
        SceneObject* link = make("Link", {0, 0, 0});
        link->SetActive(false);
        for (auto [side, x] : {std::pair{&anim->trackL, -1.0f}, std::pair{&anim->trackR, 1.0f}}) {
            SceneObject* beltObject = make("Belt", {0, 0, 0});
            auto* belt = beltObject->Add<render::TrackBelt>();
            belt->link = link->Self();
            belt->spacing = 0.5f;
            belt->handleLength = 0;
            // The nodes start at the rear of the lower run, go forward, round the front, back
            // along the top and end where they began, which closes the loop. The lower run
            // therefore counts opposite to the wheels: node 2 lies under wheel 0.
            for (Vec3 p : {Vec3(x, 0, -1.5f), Vec3(x, 0, 0), Vec3(x, 0, 1.5f), Vec3(x, 0.5f, 2.3f),
                           Vec3(x, 0.7f, 0), Vec3(x, 0.5f, -2.3f), Vec3(x, 0, -1.5f)})
                belt->nodes.push_back(make("Node", p)->Self());
            *side = HandleTo(belt);
        }
        // Activation comes last because the animation needs its wheels, sprockets and belts in
        // place when it starts.
        hull->SetActive(true);
        return anim;
    }

    // Sends a single key transition. The key counts as held until the opposite event is sent, so a
    // test that presses several keys in turn has to release the earlier ones itself.
    void Hold(const char* key, bool down) {
        input::InputEvent e;
        e.kind = down ? input::InputEventKind::KeyDown : input::InputEventKind::KeyUp;
        e.key = input::KeyFromName(key);
        input.Inject(e);
    }

    // Returns the torque shared by one track, taken from its first wheel, and reports any wheel
    // that differs. An empty side gives NAN, which equals nothing, so the caller's comparison
    // fails instead of passing on a track without wheels.
    static float Torque(const game::TankVehicle::WheelList& side) {
        float t = side.empty() || !side[0] ? NAN : side[0]->motorTorque;
        for (const auto& w : side)
            EXPECT_EQ(w->motorTorque, t) << "the wheels of one track got different torques";
        return t;
    }

    // Length of the full velocity vector, so falling or bouncing counts as well as driving. It
    // needs a builder to have set the body first.
    float Speed() const { return glm::length(body->Velocity()); }

    // One frame, one physics step of 0.02 s.
    Runtime rt{RuntimeOptions{.headless = true, .headlessFrameTime = 0.02f}};
    // Members are initialised in the order they are declared, so the runtime has to stand above
    // the physics and input references that are taken from it.
    PhysicsWorld& world = InstallPhysics(rt);
    input::InputSystem& input = input::InstallInput(rt);
    // Points at the body of the vehicle built last. It is null before the first build, and after
    // ResetScene it must not be used until a builder has set it again.
    RigidBody* body = nullptr;
    // Builders append and never clear, so a second build in one test would leave the old pointers
    // at the front, where wheels[0] is read.
    std::vector<Wheel*> wheels;
};

// ---- waypoint driver on wheels ----

TEST_F(DriveScene, ACarDrivesItsLoopWaypointByWaypoint) {
    Ground();
    // The waypoints are three corners of a 30 m square and the car starts at the fourth, so the
    // first leg is straight ahead.
    game::VehicleAI* ai = DrivenCar({0, 1, 0}, {{0, 0, 30}, {30, 0, 30}, {30, 0, 0}});
    ai->maxMotorTorque = 400;
    ai->maxSpeed = 8;
    // Seeded with the starting index so that the loop below records changes only. Five entries
    // take in the step from 2 back to 0 and one more after it.
    std::vector<int> seen{ai->currentWaypointIndex};
    // Gives the car at most 60 s. If it gets stuck, the list stays short and the comparison below
    // shows how far it came.
    for (int i = 0; i < 60 * 50 && seen.size() < 5; ++i) {
        rt.RunFrames(1);
        if (ai->currentWaypointIndex != seen.back()) seen.push_back(ai->currentWaypointIndex);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1})) << "the car did not drive its route as a loop";
}

// With a single entry, the waypoint after the last is the same one again, so the index has to stay
// 0 in every frame, before and after arrival.
TEST_F(DriveScene, AOneWaypointRouteKeepsTargetingThatWaypoint) {
    Ground();
    game::VehicleAI* ai = DrivenCar({0, 1, 0}, {{0, 0, 12}});
    ai->maxMotorTorque = 400;
    float closest = 1e9f;
    for (int i = 0; i < 15 * 50; ++i) {
        rt.RunFrames(1);
        EXPECT_EQ(ai->currentWaypointIndex, 0);
        // The height 0.6 is about where the car rides: the wheels hang 0.2 below its centre and
        // have a radius of 0.4. The distance is then almost purely horizontal.
        closest = std::min(closest, glm::length(ai->Object().Position() - Vec3(0, 0.6f, 12)));
    }
    EXPECT_LT(closest, 5) << "the car never reached its only waypoint";
    // Still steering at it: the wheels keep their torque after arriving.
    EXPECT_EQ(wheels[0]->motorTorque, 400);
}

// The car floats without gravity at 60 along its route, above the default limit of 50. One frame
// must record 60, bring the body down to about 50 and cut the rear torque, while the front wheels
// keep 150.
TEST_F(DriveScene, AboveTopSpeedTheRearWheelsLoseTorqueAndTheCarIsClamped) {
    game::VehicleAI* ai = DrivenCar({0, 20, 0}, {{0, 20, 500}}, true);
    body->useGravity = false;
    body->SetVelocity({0, 0, 60});
    rt.RunFrames(1);
    EXPECT_NEAR(Speed(), 50, 0.5f);
    EXPECT_FLOAT_EQ(ai->CurrentSpeed, 60) << "the measured speed is the one before the clamp";
    for (Wheel* w : wheels)
        EXPECT_EQ(w->motorTorque, w->Object().LocalPosition().z < 0 ? 0 : 150) << w->Object().Name();
}

// The car looks along +z at its waypoint, and the torque depends on how far the next leg bends
// away. A bend of 25 degrees still gets the full 150, while 90 degrees gets 75.
TEST_F(DriveScene, ASharpTurnAheadHalvesTheTorque) {
    struct Case {
        const char* what;
        std::vector<Vec3> route;
        float torque;
    } cases[] = {
        {"straight on", {{0, 20, 50}, {0, 20, 100}}, 150},
        {"a right angle", {{0, 20, 50}, {50, 20, 50}}, 75},
        {"25 degrees", {{0, 20, 50}, {std::tan(glm::radians(25.0f)) * 50, 20, 100}}, 150},
        {"the last waypoint", {{50, 20, 50}, {0, 20, 50}}, 150},
    };
    for (const Case& c : cases) {
        rt.ResetScene("Drive");
        // DrivenCar chooses from this list and the check reads wheels[0], so the pointers from the
        // previous scene have to go first.
        wheels.clear();
        game::VehicleAI* ai = DrivenCar({0, 20, 0}, c.route);
        body->useGravity = false;
        // With index 1 the car aims at the last entry. Wrapping round to entry 0 would make a
        // right angle, yet the full torque is expected, so the return leg must not count as a
        // turn.
        if (std::string(c.what) == "the last waypoint") ai->currentWaypointIndex = 1;
        rt.RunFrames(1);
        EXPECT_EQ(wheels[0]->motorTorque, c.torque) << c.what;
    }
}

// The waypoint is 200 m away, so the car is still under way when its driver is disabled. It then
// has 5 s to drop from above 3 to below 0.1.
TEST_F(DriveScene, SwitchingTheDriverOffStopsTheCar) {
    Ground();
    game::VehicleAI* ai = DrivenCar({0, 1, 0}, {{0, 0, 200}});
    ai->maxMotorTorque = 400;
    rt.RunFrames(5 * 50);
    // Stops the test here if the car never moved; otherwise the final check would pass on a car
    // that had stood still throughout.
    ASSERT_GT(Speed(), 3) << "the car never got going";
    ai->SetEnabled(false);
    rt.RunFrames(5 * 50);
    EXPECT_LT(Speed(), 0.1f) << "a car whose driver was switched off rolled on";
}

// First the AI owns the wheels while D is held, then the same key takes over once isAI is cleared.
// The meshes are compared with the wheel poses while the AI is in charge.
TEST_F(DriveScene, WheelMeshesFollowTheirWheelsAndTheDriverKeepsTheSteering) {
    Ground();
    SceneObject* car = Car({0, 1, 0});
    auto* drive = car->Add<game::WheeledVehicle>();
    drive->car = HandleTo(body);
    drive->isAI = true;
    drive->frontDriverW = HandleTo(wheels[0]);
    drive->frontPassengerW = HandleTo(wheels[1]);
    drive->rearDriverW = {HandleTo(wheels[2])};
    drive->rearPassengerW = {HandleTo(wheels[3])};
    std::vector<SceneObject*> meshes;
    for (int i = 0; i < 4; ++i)
        meshes.push_back(scene().CreateObject("Wheel Mesh", car));
    drive->frontDriverT = meshes[0]->Self();
    drive->frontPassengerT = meshes[1]->Self();
    drive->rearDriverT = {meshes[2]->Self()};
    drive->rearPassengerT = {meshes[3]->Self()};
    // Plays the part of an angle set by the AI driver. It has to survive 50 frames with D held.
    wheels[0]->steerAngle = 12;
    car->SetActive(true);
    // Read before any frame has run, so the centre of mass must be lowered during activation.
    EXPECT_FLOAT_EQ(body->centerOfMass.y, -1.5f) << "the centre of mass was not lowered";
    Hold("D", true);
    rt.RunFrames(50);
    EXPECT_EQ(wheels[0]->steerAngle, 12) << "with the AI driving the keyboard must not steer";
    // The key is still turned into a steering angle of 30 while the AI drives; it just must not
    // reach the wheels. That is why the wheels take 30 in the first frame after the switch.
    EXPECT_FLOAT_EQ(drive->m_steeringAngle, 30);
    for (int i = 0; i < 4; ++i) {
        Vec3 p;
        Quat q;
        wheels[i]->GetWorldPose(p, q);
        EXPECT_LT(glm::length(meshes[i]->Position() - p), 0.05f) << "mesh " << i;
    }
    drive->isAI = false;
    rt.RunFrames(1);
    EXPECT_EQ(wheels[0]->steerAngle, 30);
    // Only D is down, so the vertical axis is at zero and the full 50 still arrives.
    EXPECT_EQ(wheels[1]->motorTorque, 50) << "the vertical axis must not scale the torque";
    EXPECT_EQ(wheels[2]->motorTorque, 0) << "only the front wheels pull";
}

// ---- tracked drive ----

TEST_F(DriveScene, TrackTorquesSteerTowardTheWaypoint) {
    // A waypoint to the side shifts the whole 600 from one track to the other: 600 - 600 = 0 and
    // 600 + 600 = 1200. Left drives the +x wheels, so 0 and 1200 push the -x side harder and turn
    // the hull toward +x.
    struct Case {
        Vec3 waypoint;
        float left, right;
    } cases[] = {
        {{0, 20, 50}, 600, 600},  // dead ahead: both tracks get the full torque
        {{10, 20, 50}, 0, 1200},
        {{-10, 20, 50}, 1200, 0},
    };
    for (const Case& c : cases) {
        rt.ResetScene("Drive");
        wheels.clear();
        game::TankVehicle* tank = Tank({0, 20, 0});
        tank->waypoints = {Point(c.waypoint)->Self()};
        tank->Object().SetActive(true);
        body->useGravity = false;
        rt.RunFrames(1);
        EXPECT_EQ(Torque(tank->leftTrackWheels), c.left) << c.waypoint.x;
        EXPECT_EQ(Torque(tank->rightTrackWheels), c.right) << c.waypoint.x;
        EXPECT_EQ(tank->Left, c.left);
        EXPECT_EQ(tank->Right, c.right);
    }
}

// With a turn rate of 2 the shift is 1200. Left becomes 600 - 1200 = -600, divided by 4 gives
// -150; Right becomes 600 + 1200 = 1800 and is not divided, being positive.
TEST_F(DriveScene, NegativeTrackTorqueIsDividedByTheBrakingFactor) {
    game::TankVehicle* tank = Tank({0, 20, 0});
    tank->turnRate = 2;
    tank->breakingFactor = 4;
    tank->waypoints = {Point({10, 20, 50})->Self()};
    tank->Object().SetActive(true);
    body->useGravity = false;
    rt.RunFrames(1);
    EXPECT_EQ(tank->Left, -150);
    EXPECT_EQ(tank->Right, 1800);
}

// The tank must complete a loop, ending with the step from 2 back to 0, before it is hit. The
// Vehicle component has to reach the tank drive on the same object and stop it for good.
TEST_F(DriveScene, ATankDrivesItsRouteAndComesToRestWhenItsDamageStopsIt) {
    Ground();
    game::TankVehicle* tank = Tank({0, 1, 0});
    // Drag holds the hull near 7 m/s: a tank always at its limit would have its torque cut nearly
    // every step and barely turn.
    body->drag = 0.45f;
    tank->maxSpeed = 10;
    for (Vec3 p : {Vec3(0, 0, 40), Vec3(30, 0, 40), Vec3(30, 0, 0)})
        tank->waypoints.push_back(Point(p)->Self());
    auto* vehicle = tank->Object().Add<game::Vehicle>();
    vehicle->Name = "T-72";
    tank->Object().SetActive(true);
    std::vector<int> seen{0};
    for (int i = 0; i < 60 * 50 && seen.size() < 4; ++i) {
        rt.RunFrames(1);
        if (tank->currentWaypointIndex != seen.back()) seen.push_back(tank->currentWaypointIndex);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0})) << "the tank did not drive its loop";
    // Makes sure there is motion to stop; a tank already at rest would satisfy the later checks
    // without any braking.
    ASSERT_GT(Speed(), 2) << "the tank was not moving when hit";
    vehicle->ReceivedHit(500, "Ammo", true);
    ASSERT_TRUE(vehicle->isDead);
    // Checked before another frame runs, so the hit itself has to clear the torque limit.
    EXPECT_EQ(tank->maxMotorTorque, 0);
    rt.RunFrames(4 * 50);
    EXPECT_LT(Speed(), 0.1f) << "the stopped tank rolled on";
    // The builder gave these wheels a sideways stiffness of 0.15. After the hit it must read 1.5,
    // together with heavy damping, so that the hull neither rolls nor skids on.
    for (Wheel* w : wheels) {
        EXPECT_EQ(w->motorTorque, 0);
        EXPECT_EQ(w->wheelDampingRate, 100);
        EXPECT_FLOAT_EQ(w->sidewaysStiffness, 1.5f);
        EXPECT_FLOAT_EQ(w->forwardStiffness, 1);
    }
}

// When several keys are held, the table expects A or D to override W, and S to override both W and
// A. Left is the +x track, so A with 600 and -600 turns the hull toward -x.
TEST_F(DriveScene, KeyboardDriveRowsLaterKeysWin) {
    struct Case {
        std::vector<const char*> keys;
        float left, right;
    } cases[] = {
        {{}, 0, 0},
        {{"W"}, 600, 600},
        {{"W", "A"}, 600, -600},  // A alone wins over the W+A curve
        {{"W", "D"}, -600, 600},
        {{"A"}, 600, -600},
        {{"D"}, -600, 600},
        {{"S"}, -600, -600},
        {{"W", "S"}, -600, -600},
        {{"A", "S"}, -600, -600},
    };
    for (const Case& c : cases) {
        rt.ResetScene("Drive");
        wheels.clear();
        game::TankVehicle* tank = Tank({0, 20, 0}, true);
        tank->Object().SetActive(true);
        body->useGravity = false;
        for (const char* k : c.keys)
            Hold(k, true);
        rt.RunFrames(2);  // input is sampled after a frame's physics steps
        std::string what;
        for (const char* k : c.keys)
            what += k;
        EXPECT_EQ(Torque(tank->leftTrackWheels), c.left) << what;
        EXPECT_EQ(Torque(tank->rightTrackWheels), c.right) << what;
        EXPECT_EQ(tank->currentThrottleLeft, c.left) << what;
        // The input system outlives the scene reset, so the keys are released and one frame is
        // run; otherwise they would still be held in the next case.
        for (const char* k : c.keys)
            Hold(k, false);
        rt.RunFrames(1);
    }
}

// The turret starts at 350, which is -10, and aims for 10. The short way is 20 degrees through
// zero, the long way 340.
TEST_F(DriveScene, TheTurretTurnsTheShortWayAndTheBarrelStaysInItsLimits) {
    game::TankVehicle* tank = Tank({0, 20, 0}, true);
    SceneObject* turret = scene().CreateObject("Turret", &tank->Object());
    SceneObject* barrel = scene().CreateObject("Barrel", turret);
    tank->turret = turret->Self();
    tank->barrel = barrel->Self();
    turret->SetLocalEulerAngles({0, 350, 0});
    tank->turretTargetRotation = 10;
    tank->Object().SetActive(true);
    body->useGravity = false;
    // A kinematic hull stays where it is, so the angles below change only through the turret and
    // barrel code.
    body->isKinematic = true;
    rt.RunFrames(1);
    // Share of the remaining angle covered in one frame: 5 * 0.02 = 0.1. The first frame should
    // reach -10 + 20 * 0.1 = -8.
    float k = 5 * 0.02f;
    float yaw = game::NormalizeAngle(turret->LocalEulerAngles().y);
    EXPECT_NEAR(yaw, -10 + 20 * k, 1e-3f) << "the turret went the long way round";
    rt.RunFrames(3 * 50);
    EXPECT_NEAR(game::NormalizeAngle(turret->LocalEulerAngles().y), 10, 0.01f);

    Hold("Up", true);
    rt.RunFrames(5 * 50);
    // The target angle must stop exactly at the limit, while the barrel only approaches it, hence
    // the tolerance in the next check. Negative pitch is up.
    EXPECT_FLOAT_EQ(tank->barrelTargetRotation, -10) << "the barrel rose past its limit";
    EXPECT_NEAR(game::NormalizeAngle(barrel->LocalEulerAngles().x), -10, 0.05f);
    // Up is released before Down is pressed, so the two keys do not work against each other.
    Hold("Up", false);
    Hold("Down", true);
    rt.RunFrames(5 * 50);
    EXPECT_FLOAT_EQ(tank->barrelTargetRotation, 30);
}

// Space and M are held throughout, so the counts depend only on the two reload times. Shells and
// missiles are counted among the scene's root objects, so they must not be spawned as children of
// the tank.
TEST_F(DriveScene, GunAndMissileKeepTheirRates) {
    rt.Content().AddTemplate("Shell", Json::parse(R"({"template": "Shell", "object": {"name": "Shell",
        "components": [{"type": "BoxShape", "size": [0.1, 0.1, 0.4]},
                       {"type": "RigidBody", "mass": 5, "useGravity": false}]}})"));
    rt.Content().AddTemplate("Missile", Json::parse(R"({"template": "Missile", "object": {"name": "Missile",
        "components": [{"type": "RigidBody", "mass": 10, "useGravity": false}, {"type": "ATGM"}]}})"));
    game::TankVehicle* tank = Tank({0, 20, 0}, true);
    body->isKinematic = true;
    tank->isShooter = true;
    tank->bulletTemplate = "Shell";
    tank->missileTemplate = "Missile";
    SceneObject* exit = scene().CreateObject("Barrel Exit", &tank->Object());
    // The hull reaches 2.5 m forward of its centre, so an exit at z = 4 lets shells appear clear
    // of its own box.
    exit->SetLocalPosition({0, 1, 4});
    tank->barrelExit = exit->Self();
    tank->launchPoint = exit->Self();
    SceneObject* goal = Point({0, 20, 300});
    tank->ATGMTarget = goal->Self();
    SceneObject* cam = scene().CreateObject("Camera", &tank->Object());
    tank->camera = cam->Self();
    tank->Object().SetActive(true);
    Hold("Space", true);
    Hold("M", true);
    rt.RunFrames(2);  // input is sampled after a frame's physics steps
    EXPECT_GT(tank->shakeTimer, 0) << "a shot did not shake the camera";
    rt.RunFrames(2 * 50 + 6);  // 2.14 s of holding both keys
    int shells = 0, missiles = 0;
    for (auto& r : scene().Roots()) {
        if (r->Name() == "Shell") {
            ++shells;
            // Shells have no gravity and leave along +z, so a forward speed above 10 can only come
            // from the firing impulse.
            EXPECT_GT(r->Get<RigidBody>()->Velocity().z, 10) << "a shell left without its impulse";
        }
        if (r->Name() == "Missile") {
            ++missiles;
            EXPECT_EQ(r->Get<game::ATGM>()->target.Get(), goal);
        }
    }
    EXPECT_EQ(shells, 5) << "one shot per 0.5 s: at 0, 0.5, 1, 1.5 and 2 s";
    EXPECT_EQ(missiles, 2) << "one missile per 2 s: at 0 and 2 s";
    Hold("Space", false);
    rt.RunFrames(50);
    // An exact comparison: the shake has to put the rotation back to identity, not merely fade to
    // something close.
    EXPECT_EQ(cam->LocalRotation(), Identity()) << "the camera did not settle after the shake";
}

// Smoke starts at speed 8 and rate 40, falls in a straight line to 1.5 and 5 over one second, and
// from then on follows the throttle.
TEST_F(DriveScene, ExhaustSmokeStartsThickAndSettlesToTheThrottle) {
    game::TankVehicle* tank = Tank({0, 20, 0}, true);
    body->isKinematic = true;
    SceneObject* exhaust = scene().CreateObject("Exhaust", &tank->Object());
    auto* smoke = exhaust->Add<render::ParticleEmitter>();
    tank->exhaustSmoke = HandleTo(smoke);
    tank->Object().SetActive(true);
    EXPECT_EQ(tank->currentSpeed, 8);
    EXPECT_EQ(tank->currentRate, 40);
    rt.RunFrames(25);  // half the start-up
    // Halfway through the start-up the speed is 8 - 3.25 = 4.75 and the rate in the next check is
    // 40 - 17.5 = 22.5.
    EXPECT_NEAR(tank->currentSpeed, 8 + (1.5f - 8) * 0.5f, 1e-3f);
    EXPECT_NEAR(tank->currentRate, 40 + (5 - 40) * 0.5f, 1e-3f);
    EXPECT_EQ(smoke->startSpeed, tank->currentSpeed);
    EXPECT_EQ(smoke->emissionRate, tank->currentRate);
    EXPECT_FALSE(tank->engineStarted);
    // Makes 51 frames in total, one past the one-second start-up, so rounding in the summed time
    // cannot leave it unfinished.
    rt.RunFrames(26);
    EXPECT_TRUE(tank->engineStarted);
    EXPECT_NEAR(tank->currentRate, 5, 0.5f);
    Hold("W", true);
    rt.RunFrames(3 * 50);
    EXPECT_NEAR(tank->currentRate, 40, 0.1f) << "full throttle must bring full smoke";
    EXPECT_NEAR(smoke->startSpeed, 8, 0.1f);
}

// ---- track animation ----

TEST_F(DriveScene, TrackPartsStayStillAtRestAndMoveWithTheHull) {
    game::TrackedVehicle* anim = TrackedHull({0, 20, 0}, false);
    rt.RunFrames(2);
    // Holds the three left road wheels at 0 to 2 and the right sprocket at 3; the checks below use
    // those indices.
    std::vector<Quat> before;
    for (auto& h : anim->wheelsL)
        before.push_back(h->LocalRotation());
    before.push_back(anim->sproketR->LocalRotation());
    Vec3 firstLink = anim->trackL->Links()[0]->LocalPosition();
    rt.RunFrames(50);
    EXPECT_EQ(anim->wheelsL[0]->LocalRotation(), before[0]) << "a road wheel turned on a hull at rest";
    EXPECT_EQ(anim->sproketR->LocalRotation(), before[3]);
    EXPECT_EQ(anim->trackL->scrollPosition, 0);
    EXPECT_LT(glm::length(anim->trackL->Links()[0]->LocalPosition() - firstLink), 1e-5f);
    // The lower run sits under the road wheels, a wheel radius less the track height down.
    EXPECT_NEAR(anim->trackL->nodes[2]->Position().y, 20 - (0.31f - 0.1f), 1e-4f);
    EXPECT_NEAR(anim->trackL->nodes[2]->Position().z, 1.5f, 1e-4f) << "node n-1-i follows wheel i";

    // At 2 m/s for 50 frames the hull goes 2 m forward, so each belt should scroll to about -2.
    body->SetVelocity({0, 0, 2});
    rt.RunFrames(50);
    EXPECT_NEAR(anim->trackL->scrollPosition, -2, 0.1f) << "the belt did not scroll with the hull";
    EXPECT_NEAR(anim->trackR->scrollPosition, -2, 0.1f);
    float turned = glm::degrees(glm::angle(glm::inverse(before[0]) * anim->wheelsL[0]->LocalRotation()));
    // Rolling 2 m on a radius of 0.31 is about 370 degrees, which leaves a little under 10 after a
    // full turn. Results above 180 are folded back to the short way round.
    float expected = std::fmod(glm::degrees(2 / 0.31f), 360.0f);
    EXPECT_NEAR(turned, expected > 180 ? 360 - expected : expected, 3) << "the road wheel did not roll";
    // Links are 0.5 apart, so moving further than that shows the first link travelling with the
    // belt and not just shifting within its own gap.
    EXPECT_GT(glm::length(anim->trackL->Links()[0]->LocalPosition() - firstLink), 0.5f);
}

// Sleep must freeze the tracks completely, and an impulse must bring them back at once. The
// comparisons at rest are exact, so even slow drift over a second fails.
TEST_F(DriveScene, AHullAsleepOnTheGroundKeepsItsTracksStillAndAStrikeSetsThemGoing) {
    Ground();
    game::TrackedVehicle* anim = TrackedHull({0, 0.5f, 0}, true);
    // Waits up to 1000 frames, or 20 s, for the physics to put the body to sleep; the assertion
    // after the loop catches a hull that never settles.
    for (int frame = 0; frame < 1000 && !body->IsSleeping(); ++frame)
        rt.RunFrames(1);
    ASSERT_TRUE(body->IsSleeping()) << "the hull never came to rest";
    rt.RunFrames(3);
    // The same link object is read before and after the strike, so the belt has to move its
    // existing links and not replace them.
    SceneObject* link = anim->trackL->Links()[0].Get();
    Vec3 linkAtRest = link->LocalPosition();
    Quat wheelAtRest = anim->wheelsL[0]->LocalRotation();
    float scrollAtRest = anim->trackL->scrollPosition;
    rt.RunFrames(50);
    EXPECT_EQ(link->LocalPosition(), linkAtRest) << "a link moved on a hull asleep";
    EXPECT_EQ(anim->wheelsL[0]->LocalRotation(), wheelAtRest);
    EXPECT_EQ(anim->trackL->scrollPosition, scrollAtRest);

    float z = anim->Object().Position().z;
    body->AddForce({0, 0, 3}, ForceMode::Impulse);  // a blast from behind
    rt.RunFrames(5);
    // The distance is measured rather than worked out from the impulse, since ground friction
    // takes part of it. The belt is then compared with what the hull really covered.
    float moved = anim->Object().Position().z - z;
    ASSERT_GT(moved, 0.05f) << "the struck hull did not move";
    // The belt scrolls back by as much as the hull went forward, its links with it, and the wheels roll.
    EXPECT_NEAR(anim->trackL->scrollPosition - scrollAtRest, -moved, 0.03f)
        << "the belt of the struck hull stood still";
    EXPECT_GT(glm::length(link->LocalPosition() - linkAtRest), 0.02f) << "the links were not laid again";
    EXPECT_NE(anim->wheelsL[0]->LocalRotation(), wheelAtRest) << "the road wheels did not roll";
}

// ---- the Tigr's own damage effects ----

TEST_F(DriveScene, TigrDamageEffectsStopTheCarAndBlastWhatIsNear) {
    SceneObject* car = Car({0, 20, 0});
    body->useGravity = false;
    auto* ai = car->Add<game::VehicleAI>();
    auto* drive = car->Add<game::WheeledVehicle>();
    auto* vehicle = car->Add<game::Vehicle>();
    vehicle->Name = "GAZ Tigr";
    auto* tigr = car->Add<game::GAZTigr>();
    tigr->vehicle = HandleTo(vehicle);
    tigr->vehicleAI = HandleTo(ai);
    tigr->wheeledVehicle = HandleTo(drive);
    // Parts are created in their undamaged state: whole pieces active, broken ones and fires
    // inactive, so every check below sees a real change.
    auto child = [&](const std::string& name, bool active = true) {
        SceneObject* o = scene().CreateObject(name, car);
        o->SetActive(active);
        return o;
    };
    tigr->hood = child("Hood")->Self();
    tigr->engineFires = {child("Engine Fire", false)->Self()};
    tigr->frontWheels = {child("Front Wheels")->Self()};
    tigr->frontWheelsBroken = {child("Front Wheels Broken", false)->Self()};
    tigr->windows = {child("Windows")->Self()};
    tigr->windowsBroken = {child("Windows Broken", false)->Self()};
    tigr->frontDoors = {child("Front Door")->Self()};
    auto* passenger = child("Passenger")->Add<render::AnimationState>();
    // The flag is declared with value 0 so that GetBool has an entry to read and the engine case
    // can be shown to leave it false.
    passenger->parameters = {{"VehicleHit", "bool", 0}};
    tigr->passenger = {HandleTo(passenger)};
    SceneObject* origin = scene().CreateObject("Engine Blast");
    origin->SetPosition({0, 20, 2});
    tigr->engineExplosionTransform = origin->Self();
    tigr->engineExplosionRadius = 6;
    tigr->engineExplosionForce = 30;
    auto probe = [&](Vec3 at) {
        SceneObject* o = scene().CreateObject("Probe");
        o->SetPosition(at);
        o->Add<BoxShape>()->size = Vec3(0.5f);
        auto* b = o->Add<RigidBody>();
        b->useGravity = false;
        return b;
    };
    // The blast starts at z = 2 with radius 6. This body is 3 m away and must be pushed toward +z;
    // the one at z = 9 is 7 m away and must not move.
    RigidBody* nearBody = probe({0, 20, 5});
    RigidBody* farBody = probe({0, 20, 9});
    car->SetActive(true);
    rt.RunFrames(1);

    tigr->EngineDestroyed();
    rt.RunFrames(1);
    EXPECT_TRUE(tigr->engineFires[0]->ActiveSelf());
    EXPECT_TRUE(tigr->hood->Get<RigidBody>()) << "the hood did not come loose";
    EXPECT_FALSE(tigr->frontWheels[0]->ActiveSelf());
    EXPECT_TRUE(tigr->frontWheelsBroken[0]->ActiveSelf());
    // Three things stop the car together: no motor force, brakes on and the AI disabled, so
    // nothing drives it again.
    EXPECT_EQ(drive->motorForce, 0);
    EXPECT_EQ(drive->brakeForce, 50);
    EXPECT_FALSE(ai->Enabled());
    EXPECT_FALSE(passenger->GetBool("VehicleHit")) << "the engine case spares the passengers";
    EXPECT_GT(nearBody->Velocity().z, 1)
        << "the blast did not push a body inside its radius away from the origin";
    EXPECT_EQ(farBody->Velocity(), Vec3(0)) << "the blast reached past its radius";

    // Runs on the car whose engine is already destroyed, and its effects are checked without
    // another frame, so they have to happen inside the call.
    tigr->Crew1Destroyed();
    EXPECT_TRUE(passenger->GetBool("VehicleHit"));
    EXPECT_TRUE(tigr->frontDoors[0]->Get<RigidBody>());
    EXPECT_FALSE(tigr->windows[0]->ActiveSelf());
    EXPECT_TRUE(tigr->windowsBroken[0]->ActiveSelf());

    // The cases share one vehicle, so the status must be cleared as well as set: going from 40 to
    // 0 turns damaged off again and dead on.
    struct Case {
        float health;
        bool damaged, dead;
    } cases[] = {{100, false, false}, {40, true, false}, {0, false, true}};
    for (const Case& c : cases) {
        vehicle->Health = c.health;
        tigr->SetVehicleStatus();
        EXPECT_EQ(vehicle->isDamaged, c.damaged) << c.health;
        EXPECT_EQ(vehicle->isDead, c.dead) << c.health;
    }
}

// ---- missile ----

TEST_F(DriveScene, TheMissileTurnsTowardItsTargetAtItsTurnRateAndKeepsItsSpeed) {
    // The missile faces +z and its target lies along +x. In one second it flies only about 20 m,
    // so the target stays roughly at a right angle and the turn runs at its full rate.
    SceneObject* goal = Point({100, 20, 0});
    SceneObject* m = scene().CreateObject("Missile");
    m->SetActive(false);
    m->SetPosition({0, 20, 0});
    auto* b = m->Add<RigidBody>();
    b->useGravity = false;
    auto* missile = m->Add<game::ATGM>();
    missile->target = goal->Self();
    m->SetActive(true);
    rt.RunFrames(50);
    EXPECT_NEAR(glm::length(b->Velocity()), 20, 1e-3f);
    // 5 degrees a second toward a target 90 degrees to the right.
    EXPECT_NEAR(Angle(m->Forward(), Forward()), 5, 0.3f);
    EXPECT_GT(m->Forward().x, 0);
    // An empty target handle ends the guidance. The whole velocity vector is compared, so neither
    // speed nor direction may change.
    missile->target = {};
    Vec3 v = b->Velocity();
    rt.RunFrames(10);
    EXPECT_LT(glm::length(b->Velocity() - v), 1e-3f) << "without a target the missile must keep its motion";
}

}  // namespace
