// The pilot's own settings on the shipped drones: Acro rates and expo (whose defaults must fly exactly as
// Acro always has) and the FPV camera's uptilt.
#include <cmath>
#include <functional>

#include "Scripts/drones/LauncherDrone.h"
#include "Scripts/drones/MultirotorFlight.h"
#include "Scripts/shared/Angles.h"
#include "tests/drones/DroneFixture.h"

namespace drone_test {
namespace {

using game::multirotor::AcroRates;
using game::multirotor::AxisRates;
using game::multirotor::RateCurve;

TEST(RateCurve, DefaultRatesGiveBackTheStickExactly) {
    for (float stick :
         {-1.0f, -0.8125f, -0.5f, -0.3333f, -0.01f, 0.0f, 0.004f, 0.25f, 0.5f, 0.7071f, 0.99f, 1.0f})
        EXPECT_EQ(RateCurve(stick, AxisRates{}), stick) << "stick " << stick;
}

TEST(RateCurve, RateSuperRateAndExpoShapeTheStick) {
    struct Case {
        float stick;
        AxisRates r;
        float expected;
    };
    const Case cases[] = {
        {0.5f, {2, 0, 0}, 1.0f},                  // rate alone scales
        {-1, {1.5f, 0, 0}, -1.5f},                //
        {0.5f, {1, 0, 0.5f}, 0.28125f},           // 0.5·0.125·0.5 + 0.5·0.5
        {1, {1, 0, 0.8f}, 1.0f},                  // expo keeps full stick where it was
        {1, {1, 0.7f, 0}, 1 / 0.3f},              // super rate sharpens the end
        {0.5f, {1, 0.7f, 0}, 0.5f / 0.65f},       //
        {0, {1.8f, 0.9f, 0.6f}, 0.0f},            // the centre stays still
        {1, {2.5f, 0, 0}, 2.5f + 14.54f * 0.5f},  // above 2 the rate steps up faster
        {-0.6f, {1.2f, 0.5f, 0.3f}, (-0.6f * 0.216f * 0.3f + -0.6f * 0.7f) * 1.2f / 0.7f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RateCurve(c.stick, c.r), c.expected, 1e-5f)
            << "stick " << c.stick << " rate " << c.r.rate << " super " << c.r.superRate << " expo "
            << c.r.expo;
}

// Applies the Acro stick torques the way the drone always did, straight from its sticks, to a drone that
// flies no mode of its own (mode 3 applies nothing).
class AcroByHand : public Component {
public:
    game::DroneScript* drone = nullptr;
    void OnPhysicsStep() override {
        const float yaw = drone->throttle_yaw_joystick->Horizontal();
        const float pitch = drone->pitch_roll_joystick->Vertical();
        const float roll = drone->pitch_roll_joystick->Horizontal();
        game::multirotor::StickTorques(
            *drone->rb, yaw, pitch, roll,
            {2.5f, drone->pitch_force, 0.5f, drone->sensitivity, drone->invertPitch});
    }
    static void Describe(Describer<AcroByHand>&) {}
};

class PilotSettings : public DroneFixture {
protected:
    // Angular velocity after one physics step from rest with the sticks held.
    Vec3 OneStepSpin(game::DroneScript* d, Vec2 throttleYaw, Vec2 pitchRoll) {
        Sticks(d, throttleYaw, pitchRoll);
        d->rb->SetVelocity(Vec3(0));
        d->rb->SetAngularVelocity(Vec3(0));
        StepOnce();
        return d->rb->AngularVelocity();
    }
    game::DroneScript* Flying(int mode, Vec3 at) {
        game::DroneScript* d = SpawnDrone(at);
        d->flightModeIndex = mode;  // set directly: 3, no mode at all, is refused by FlightModeChange
        Settle();
        d->rb->useGravity = false;
        return d;
    }
};

TEST_F(PilotSettings, AcroWithNothingStoredSpinsExactlyAsTheSticksAlwaysDid) {
    struct Case {
        float yaw, pitch, roll;
    };
    const Case cases[] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 0.5f}, {-0.35f, 0.8f, -0.6f}, {0.1f, 0.05f, 0.9f}};
    for (const Case& c : cases) {
        // Both fly in the same step: the drones share their stick paths, so both hold the same sticks.
        game::DroneScript* shaped = Flying(1, Vec3(0, 20, 0));
        game::DroneScript* byHand = Flying(3, Vec3(10, 20, 0));
        byHand->Object().Add<AcroByHand>()->drone = byHand;
        Sticks(shaped, Vec2(c.yaw, 0), Vec2(c.roll, c.pitch));
        for (auto* d : {shaped, byHand}) {
            d->rb->SetVelocity(Vec3(0));
            d->rb->SetAngularVelocity(Vec3(0));
        }
        StepOnce();
        const Vec3 got = shaped->rb->AngularVelocity(), expected = byHand->rb->AngularVelocity();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(got[axis], expected[axis])
                << "yaw " << c.yaw << " pitch " << c.pitch << " roll " << c.roll << " axis " << axis;
        EXPECT_NE(got, Vec3(0));
        scene().Destroy(&shaped->Object());
        scene().Destroy(&byHand->Object());
        Settle();
    }
}

TEST_F(PilotSettings, AStoredRateShapesItsOwnAxisInAcroOnly) {
    // All three sticks held part way; a stored rate of 2 on one axis doubles the spin about that axis
    // (pitch about local x, yaw about y, roll about z) in Acro and leaves the others, and Basic, alone.
    const Vec2 throttleYaw(0.5f, 0), pitchRoll(0.3f, 0.4f);
    auto spin = [&](int mode) {
        game::DroneScript* d = Flying(mode, Vec3(0, 20, 0));
        const Vec3 w = OneStepSpin(d, throttleYaw, pitchRoll);
        scene().Destroy(&d->Object());
        Settle();
        return w;
    };
    struct Case {
        const char* key;
        int axis;
    };
    for (int mode : {1, 0}) {
        prefs().DeleteAll();
        const Vec3 plain = spin(mode);
        for (Case c : {Case{"PitchRate", 0}, Case{"YawRate", 1}, Case{"RollRate", 2}}) {
            prefs().DeleteAll();
            prefs().SetFloat(c.key, 2);
            const Vec3 rated = spin(mode);
            for (int axis = 0; axis < 3; ++axis) {
                ASSERT_NE(plain[axis], 0) << "mode " << mode << " axis " << axis;
                const float expected = mode == 1 && axis == c.axis ? 2 * plain[axis] : plain[axis];
                EXPECT_FLOAT_EQ(rated[axis], expected)
                    << "mode " << mode << ", " << c.key << " 2, axis " << axis;
            }
        }
    }
}

TEST_F(PilotSettings, BadStoredRatesAreReportedAndTheirDefaultsUsed) {
    prefs().SetFloat("RollRate", 9);
    prefs().SetString("PitchExpo", "soft");
    prefs().SetFloat("YawSuperRate", std::nanf(""));
    prefs().SetFloat("RollExpo", 0.4f);
    LogCapture log;
    game::DroneScript* d = SpawnDrone();
    Settle();
    EXPECT_FLOAT_EQ(d->acroRates.roll.rate, 1);
    EXPECT_FLOAT_EQ(d->acroRates.pitch.expo, 0);
    EXPECT_FLOAT_EQ(d->acroRates.yaw.superRate, 0);
    EXPECT_FLOAT_EQ(d->acroRates.roll.expo, 0.4f) << "a good figure beside bad ones was dropped";
    for (const char* key : {"RollRate", "PitchExpo", "YawSuperRate"})
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("the stored Acro rate \"") + key + "\""))
            << key << " was ignored without a word";
    EXPECT_EQ(prefs().GetString("PitchExpo"), "soft") << "the stored value should be left as it was";
    EXPECT_FLOAT_EQ(prefs().GetFloat("RollRate"), 9);
}

TEST_F(PilotSettings, CameraUptiltTiltsEveryFpvCameraAndDefaultsToTheTemplate) {
    struct Case {
        const char* what;
        std::function<void(PreferenceStore&)> store;
        float kamikaze, launcher;  // degrees above the nose
    };
    const Case cases[] = {
        {"nothing stored", [](PreferenceStore&) {}, 20, 10},
        {"35 degrees", [](PreferenceStore& p) { p.SetFloat("CameraUptilt", 35); }, 35, 35},
        {"flat", [](PreferenceStore& p) { p.SetFloat("CameraUptilt", 0); }, 0, 0},
        {"out of range", [](PreferenceStore& p) { p.SetFloat("CameraUptilt", 60); }, 20, 10},
        {"not a number", [](PreferenceStore& p) { p.SetString("CameraUptilt", "high"); }, 20, 10},
    };
    for (const Case& c : cases) {
        prefs().DeleteAll();
        c.store(prefs());
        game::DroneScript* kamikaze = SpawnDrone();
        SceneObject* launcherObject = scene().Spawn("Launcher Drone", Vec3(10, 10, 0), Quat(1, 0, 0, 0));
        ASSERT_TRUE(launcherObject);
        auto* launcher = launcherObject->Get<game::LauncherDrone>();
        Settle();
        auto uptilt = [](const Handle<SceneObject>& camera) {
            return camera ? -game::NormalizeAngle(camera->LocalEulerAngles().x) : -999.0f;
        };
        EXPECT_NEAR(uptilt(kamikaze->thisCamera), c.kamikaze, 1e-3f) << c.what;
        EXPECT_NEAR(uptilt(launcher->thisCamera), c.launcher, 1e-3f) << c.what;
        scene().Destroy(&kamikaze->Object());
        scene().Destroy(launcherObject);
        Settle();
    }
}

}  // namespace
}  // namespace drone_test
