// The kamikaze drone's flight step, driven through its real sticks in a headless scene with the shipped
// drone template.
#include <cmath>

#include "Scripts/shared/Angles.h"
#include "tests/drones/DroneFixture.h"

namespace drone_test {
namespace {

constexpr float kG = 9.81f;

class DroneFlight : public DroneFixture {};

// Records the attitude in the physics step right after the drone's own step (it is added after the
// drone's component, so it runs after it and before the simulation moves the body on).
class AttitudeProbe : public Component {
public:
    float maxRoll = 0, maxPitch = -180, minPitch = 180;
    void OnPhysicsStep() override {
        Vec3 e = Object().LocalEulerAngles();
        maxRoll = std::max(maxRoll, std::fabs(game::NormalizeAngle(e.z)));
        maxPitch = std::max(maxPitch, game::NormalizeAngle(e.x));
        minPitch = std::min(minPitch, game::NormalizeAngle(e.x));
    }
    static void Describe(Describer<AttitudeProbe>&) {}
};

// Velocity change over exactly one physics step, from rest.
Vec3 OneStepVelocity(DroneFixture& f, game::DroneScript* d) {
    d->rb->SetVelocity(Vec3(0));
    d->rb->SetAngularVelocity(Vec3(0));
    f.StepOnce();
    return d->rb->Velocity();
}

TEST_F(DroneFlight, FullThrottleLiftsOnlyBelowTheCeiling) {
    struct Case {
        float height;
        bool lifts;
    };
    for (Case c : {Case{74.9f, true}, Case{75.0f, false}, Case{90.0f, false}}) {
        game::DroneScript* d = SpawnDrone(Vec3(0, c.height, 0));
        Settle();
        Sticks(d, Vec2(0, 1), Vec2(0));
        Vec3 v = OneStepVelocity(*this, d);
        if (c.lifts)
            EXPECT_GT(v.y, 0) << "a full throttle at " << c.height << " m should climb";
        else
            EXPECT_NEAR(v.y, -kG * 0.02f, 0.02f) << "at " << c.height << " m only gravity should act";
        scene().Destroy(&d->Object());
        Settle();
    }
}

TEST_F(DroneFlight, BasicThrottleAtRestAndFullyDown) {
    // Basic: lift T*15 + 2 along local up and T*(front + pitch) forward; the template's front and pitch
    // gains sum to 13.
    struct Case {
        float throttle;
        float lift;
        float forward;
    };
    for (Case c : {Case{0, 2, 0}, Case{-1, -13, -13}, Case{1, 17, 13}}) {
        game::DroneScript* d = SpawnDrone(Vec3(0, 20, 0));
        Settle();
        Sticks(d, Vec2(0, c.throttle), Vec2(0));
        Vec3 v = OneStepVelocity(*this, d);
        const float dt = 0.02f;
        // The Basic damping of 1 takes up to 2% off the step's gain.
        EXPECT_NEAR(v.y, (c.lift - kG) * dt, std::fabs((c.lift - kG) * dt) * 0.03f + 1e-4f)
            << "throttle " << c.throttle;
        EXPECT_NEAR(v.z, c.forward * dt, std::fabs(c.forward * dt) * 0.03f + 1e-4f)
            << "throttle " << c.throttle;
        EXPECT_NEAR(v.x, 0, 1e-4f);
        scene().Destroy(&d->Object());
        Settle();
    }
}

TEST_F(DroneFlight, AttitudeLimitsHoldInBasicAndAcroPlusButNotInAcro) {
    struct Case {
        int mode;
        bool limited;
    };
    for (Case c : {Case{0, true}, Case{2, true}, Case{1, false}}) {
        game::DroneScript* d = SpawnDrone(Vec3(0, 40, 0));
        d->FlightModeChange(c.mode);
        Settle();
        d->rb->useGravity = false;
        auto* probe = d->Object().Add<AttitudeProbe>();
        // Full roll right with full pitch up, then full pitch down, a second each.
        Sticks(d, Vec2(0), Vec2(1, 1));
        for (int i = 0; i < 50; ++i)
            StepOnce();
        Sticks(d, Vec2(0), Vec2(-1, -1));
        for (int i = 0; i < 50; ++i)
            StepOnce();
        if (c.limited) {
            EXPECT_LE(probe->maxRoll, 50.01f) << "mode " << c.mode << " let the drone roll past 50 degrees";
            EXPECT_LE(probe->maxPitch, 90.01f) << "mode " << c.mode;
            EXPECT_GE(probe->minPitch, -10.01f)
                << "mode " << c.mode << " let the nose come up past 10 degrees";
            // Pushed past the limits by a blast or a bump, the attitude is put back within them at once.
            d->Object().SetLocalEulerAngles(Vec3(-35, 0, 80));
            StepOnce();
            EXPECT_NEAR(probe->minPitch, -10, 0.01f) << "mode " << c.mode;
            EXPECT_NEAR(probe->maxRoll, 50, 0.01f) << "mode " << c.mode;
        } else {
            EXPECT_GT(probe->maxRoll, 90) << "Acro should roll freely past any limit";
        }
        scene().Destroy(&d->Object());
        Settle();
    }
}

TEST_F(DroneFlight, SwitchingModesRunsEachModesSetUpAgain) {
    LogCapture log;
    game::DroneScript* d = SpawnDrone(Vec3(0, 30, 0));
    d->FlightModeChange(1);
    Settle();
    StepOnce();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Current Flight Mode: Acro"));
    EXPECT_FLOAT_EQ(d->rb->drag, 0.25f);
    EXPECT_FLOAT_EQ(d->yaw_force, 2.5f);
    EXPECT_FLOAT_EQ(d->roll_force, 0.5f);

    d->yaw_force = 99;  // a change made while flying Acro is overwritten by the next set-up
    d->FlightModeChange(0);
    StepOnce();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Current Flight Mode: Basic"));
    EXPECT_FLOAT_EQ(d->rb->drag, 1);
    EXPECT_FLOAT_EQ(d->throttle_force, 15);
    EXPECT_FLOAT_EQ(d->yaw_force, 1.4f);
    EXPECT_FLOAT_EQ(d->roll_force, 0.11f);
    EXPECT_FLOAT_EQ(d->roll_Stabilization_Force, 2);
    EXPECT_FLOAT_EQ(d->pitch_Stabilization_Force, 0.4f);
    EXPECT_EQ(d->flightModeCheck, (std::vector<bool>{true, false, false}));

    d->FlightModeChange(2);
    StepOnce();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Current Flight Mode: Acro+"));
    EXPECT_FLOAT_EQ(d->roll_Stabilization_Force, 1.2f);
    EXPECT_FLOAT_EQ(d->rb->drag, 0.25f);
    d->FlightModeChange(1);
    StepOnce();
    EXPECT_FLOAT_EQ(d->yaw_force, 2.5f) << "coming back to Acro should run its set-up again";
}

TEST_F(DroneFlight, InvalidModeIndicesChangeNothing) {
    game::DroneScript* d = SpawnDrone();
    for (int bad : {3, -1, 100}) {
        d->FlightModeChange(2);
        d->FlightModeChange(bad);
        EXPECT_EQ(d->flightModeIndex, 2) << "FlightModeChange(" << bad << ")";
    }
}

TEST_F(DroneFlight, AnIndexOutsideTheModesFliesWithoutThrustOrControl) {
    game::DroneScript* d = SpawnDrone(Vec3(0, 30, 0));
    d->flightModeIndex = 7;  // written directly, as a settings screen could
    Settle();
    Sticks(d, Vec2(1, 1), Vec2(1, 1));
    Vec3 v = OneStepVelocity(*this, d);
    EXPECT_NEAR(v.y, -kG * 0.02f, 0.01f);
    EXPECT_NEAR(glm::length(d->rb->AngularVelocity()), 0, 1e-4f);
}

TEST_F(DroneFlight, PositiveYawTurnsRightAndPushingPitchUpDipsTheNose) {
    game::DroneScript* d = SpawnDrone(Vec3(0, 30, 0));
    Settle();
    d->rb->useGravity = false;
    Sticks(d, Vec2(1, 0), Vec2(0));
    for (int i = 0; i < 10; ++i)
        StepOnce();
    float yaw = game::NormalizeAngle(d->Object().LocalEulerAngles().y);
    EXPECT_GT(yaw, 1) << "a positive yaw stick should turn the nose right";

    game::DroneScript* p = SpawnDrone(Vec3(5, 30, 0));
    Settle();
    p->rb->useGravity = false;
    Sticks(p, Vec2(0), Vec2(0, 1));
    for (int i = 0; i < 10; ++i)
        StepOnce();
    EXPECT_GT(game::NormalizeAngle(p->Object().LocalEulerAngles().x), 1)
        << "stick up should pitch the nose down";

    p->invertPitch = true;
    p->Object().SetRotation(Quat(1, 0, 0, 0));
    p->rb->SetAngularVelocity(Vec3(0));
    for (int i = 0; i < 10; ++i)
        StepOnce();
    EXPECT_LT(game::NormalizeAngle(p->Object().LocalEulerAngles().x), 0)
        << "inverted, stick up raises the nose";
}

// Measures a held dive through the drone's right axis: a pure pitch leaves it where it was, so its
// heading change is the yaw drift and its elevation is the roll, both well defined with the nose straight
// down (where the Euler angles are not).
class DiveProbe : public Component {
public:
    Vec3 startRight{1, 0, 0};
    float maxNoseDown = -90, maxYawDrift = 0, maxRoll = 0, noseDownAtEnd = 0;
    void OnPhysicsStep() override {
        const Vec3 right = Object().RightDir();
        const Vec3 forward = Object().Forward();
        const float noseDown = std::asin(engine::Clamp(-forward.y, -1.0f, 1.0f)) * engine::kRadToDeg;
        maxNoseDown = std::max(maxNoseDown, noseDown);
        noseDownAtEnd = noseDown;
        maxRoll =
            std::max(maxRoll, std::fabs(std::asin(engine::Clamp(right.y, -1.0f, 1.0f))) * engine::kRadToDeg);
        const float heading = std::atan2(right.z, right.x) - std::atan2(startRight.z, startRight.x);
        maxYawDrift = std::max(maxYawDrift, std::fabs(game::NormalizeAngle(heading * engine::kRadToDeg)));
    }
    static void Describe(Describer<DiveProbe>&) {}
};

TEST_F(DroneFlight, AHeldFullPitchDiveHoldsTheNoseDownLimitWithoutSpinning) {
    // Every kamikaze dive holds the pitch stick at full: the nose must come down to the 90 degree limit
    // and stay there, neither turning nor rolling, with no yaw or roll input held.
    struct Case {
        int mode;
        float throttle;
    };
    for (Case c : {Case{0, 0}, Case{0, 1}, Case{2, 0}, Case{2, 1}}) {
        game::DroneScript* d = SpawnDrone(Vec3(0, 60, 0));
        d->FlightModeChange(c.mode);
        Settle();
        d->rb->useGravity = false;
        auto* probe = d->Object().Add<DiveProbe>();
        Sticks(d, Vec2(0, c.throttle), Vec2(0, 1));
        float maxRollImage = 0;          // the HUD's roll image, turned on screen by the roll it reads
        for (int i = 0; i < 250; ++i) {  // five seconds, far past the moment the nose reaches the limit
            StepOnce();
            const float shown = game::NormalizeAngle(ui::CanvasAngle(*d->roll_Image));
            maxRollImage = std::max(maxRollImage, std::fabs(shown));
        }
        const std::string which =
            "mode " + std::to_string(c.mode) + ", throttle " + std::to_string(c.throttle);
        EXPECT_GT(probe->maxNoseDown, 89.0f) << which << ": the dive never reached the nose-down limit";
        EXPECT_GT(probe->noseDownAtEnd, 89.0f) << which << ": the nose did not stay at the limit";
        EXPECT_LT(probe->maxYawDrift, 1.0f) << which << ": the drone turned in a dive with no yaw input";
        EXPECT_LT(probe->maxRoll, 1.0f) << which << ": the drone rolled in a dive with no roll input";
        EXPECT_LT(std::fabs(d->rb->AngularVelocity().y), 0.05f) << which << ": the drone is spinning";
        EXPECT_LT(maxRollImage, 1.0f) << which << ": the HUD's roll image turned in a straight dive";
        scene().Destroy(&d->Object());
        Settle();
    }
}

}  // namespace
}  // namespace drone_test
