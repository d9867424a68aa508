// A transmitter's or gamepad's set-up: the calibration maths, the stored text and its refusals, and a
// real SDL joystick (SDL's virtual one) flying the sticks through the input system with and without a
// stored set-up.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/DeviceSetup.h"
#include "engine/input/Module.h"
#include "engine/prefs/PreferenceSystem.h"
#include "tests/support/GameRuntime.h"
#include "tests/support/VirtualJoystick.h"

using namespace engine;
using namespace engine::input;

namespace {

// Each row feeds CalibratedAxis one raw reading with a calibration (low, centre, high) and a dead
// band. An axis with its centre between its ends is scaled separately on each side of that centre,
// an axis whose centre equals its low end is spread over the whole of -1..1, and a reading past an
// end is held at that end.
TEST(DeviceSetupMaths, CalibratedAxisMapsCentreAndEndsAndHonoursTheDeadBand) {
    const AxisCalibration plain{-1, 0, 1};
    // A transmitter stick that rests off centre and travels further one way than the other.
    const AxisCalibration offset{-0.8f, 0.1f, 0.6f};
    // A trigger, or a throttle stick without a spring: it rests at one end.
    const AxisCalibration oneSided{-1, -1, 1};
    // The whole span is 0.01, so plain scaling would turn the reading 0.5 into (0.5 - 0.2) / 0.01
    // = 30 and so into full deflection. The expected answer is 0: an axis that did not move during
    // calibration must not command anything.
    const AxisCalibration neverMoved{0.2f, 0.2f, 0.21f};
    struct Case {
        const char* what;
        float raw;
        AxisCalibration c;
        float deadBand;
        float expected;
    };
    // Half way up the offset axis is (0.35 - 0.1) / (0.6 - 0.1) = 0.5 and half way down is (-0.35
    // - 0.1) / (0.1 + 0.8) = -0.5. The dead band is taken off and the rest stretched, (0.55 - 0.1)
    // / (1 - 0.1) = 0.5, so the output leaves 0 without a jump and still reaches 1. The one-sided
    // axis gives 2 * (0 + 1) / 2 - 1 = 0 at half travel and -1 at rest.
    const Case cases[] = {
        {"plain centre", 0, plain, 0, 0},
        {"plain high end", 1, plain, 0, 1},
        {"plain low end", -1, plain, 0, -1},
        {"plain half way", -0.5f, plain, 0, -0.5f},
        {"offset centre", 0.1f, offset, 0, 0},
        {"offset high end", 0.6f, offset, 0, 1},
        {"offset low end", -0.8f, offset, 0, -1},
        {"offset half way up", 0.35f, offset, 0, 0.5f},
        {"offset half way down", -0.35f, offset, 0, -0.5f},
        {"past the high end", 0.9f, offset, 0, 1},
        {"past the low end", -1, offset, 0, -1},
        {"inside the dead band", 0.09f, plain, 0.1f, 0},
        {"at the dead band's edge", -0.1f, plain, 0.1f, 0},
        {"beyond the dead band", 0.55f, plain, 0.1f, 0.5f},
        {"full stick with a dead band", 1, plain, 0.1f, 1},
        {"one-sided at rest", -1, oneSided, 0, -1},
        {"one-sided half way", 0, oneSided, 0, 0},
        {"one-sided full", 1, oneSided, 0, 1},
        {"never moved", 0.5f, neverMoved, 0, 0},
    };
    // Values such as 0.35 and 0.1 have no exact float form, so results are compared within a
    // millionth and not for equality.
    for (const Case& c : cases)
        EXPECT_NEAR(CalibratedAxis(c.raw, c.c, c.deadBand), c.expected, 1e-6f) << c.what;
}

// A channel looks up its raw reading by axis number, scales it by that axis's calibration and
// changes its sign if inverted. Throttle reads -0.25 on axis 2, whose low end is -0.5, which makes
// -0.5 and, turned over, 0.5.
TEST(DeviceSetupMaths, ChannelsFollowTheirAxisAndInvert) {
    DeviceSetup s;
    s.Of(Channel::Throttle) = {2, true};
    s.Of(Channel::Yaw) = {0, false};
    s.Of(Channel::Pitch) = {1, true};
    s.Of(Channel::Roll) = {7, false};  // the device has no axis 7
    // The position in this list is the axis number, so the entries calibrate axes 0, 1 and 2.
    s.axes = {{-1, 0, 1}, {-1, 0, 1}, {-0.5f, 0, 0.5f}};
    // The readings go in by axis and the result comes out by channel. The dead band is left at its
    // default, which has to be 0 for yaw's 0.25 to come through unchanged.
    const auto ch = ReadChannels(s, {0.25f, -0.5f, -0.25f});
    EXPECT_FLOAT_EQ(ch[static_cast<int>(Channel::Throttle)], 0.5f) << "inverted, scaled by its calibration";
    EXPECT_FLOAT_EQ(ch[static_cast<int>(Channel::Yaw)], 0.25f);
    EXPECT_FLOAT_EQ(ch[static_cast<int>(Channel::Pitch)], 0.5f);
    EXPECT_FLOAT_EQ(ch[static_cast<int>(Channel::Roll)], 0.0f) << "a missing axis moved the drone";
}

// Axis 3 and roll are moved away from what DefaultSetup gives, so a decoder that fell back to
// defaults would be caught. Throttle is left alone and must come back as the default has it, on
// axis 1 and inverted.
TEST(DeviceSetupText, ASetupSurvivesItsStoredText) {
    DeviceSetup s = DefaultSetup(5, 0.12f);
    s.axes[3] = {-0.9f, 0.05f, 0.7f};
    s.Of(Channel::Roll) = {4, true};
    std::string error;
    auto back = DecodeSetup(EncodeSetup(s), error);
    ASSERT_TRUE(back) << error;
    // This has to stop the test on failure, because axes[3] is indexed next.
    ASSERT_EQ(back->axes.size(), 5u);
    EXPECT_FLOAT_EQ(back->axes[3].low, -0.9f);
    EXPECT_FLOAT_EQ(back->axes[3].centre, 0.05f);
    EXPECT_FLOAT_EQ(back->axes[3].high, 0.7f);
    EXPECT_EQ(back->Of(Channel::Roll).axis, 4);
    EXPECT_TRUE(back->Of(Channel::Roll).invert);
    EXPECT_EQ(back->Of(Channel::Throttle).axis, 1);
    EXPECT_TRUE(back->Of(Channel::Throttle).invert);
    EXPECT_FLOAT_EQ(back->deadBand, 0.12f);
}

// DecodeSetup reports the first problem it meets as a JSON pointer, a colon and a reason. The
// pointer of the document itself is empty, which is why the message for an array starts with the
// colon, and text that is not JSON gets a message with no pointer.
TEST(DeviceSetupText, BadStoredTextIsRefusedWithWhereItWentWrong) {
    // All four channels are valid here, so a row that uses them can be refused only for its axes
    // or its dead band.
    const std::string channels = R"("throttle":{"axis":1,"invert":true},"yaw":{"axis":0,"invert":false},)"
                                 R"("pitch":{"axis":3,"invert":true},"roll":{"axis":2,"invert":false})";
    // The comma between the two parts is added here, so `rest` must not start with one.
    auto with = [&](const std::string& axes, const std::string& rest) {
        return "{\"axes\":" + axes + "," + rest + "}";
    };
    struct Case {
        std::string text;
        std::string error;
    };
    // Some rows break several rules and so pin the order of the checks. Those with a throttle
    // alone also lack yaw, yet a bad throttle is reported first; only the last row, with a valid
    // throttle, gets as far as the missing yaw. Likewise a low of 0.5 above a high of 0.2 is
    // reported before the centre, which lies outside that range too.
    const Case cases[] = {
        {"{not json", "not readable as JSON"},
        {"[1,2]", ": not an object"},
        {with("[]", channels), "/deadBand: not a number"},
        {with("[]", channels + ",\"deadBand\":0.9"), "/deadBand: must lie within 0..0.5"},
        {with(R"([{"low":0.5,"centre":0.5,"high":0.2}])", channels + ",\"deadBand\":0"),
         "/axes/0: low lies above high"},
        {with(R"([{"low":-1,"centre":0,"high":1},{"low":-1,"centre":0.9,"high":0.5}])",
              channels + ",\"deadBand\":0"),
         "/axes/1/centre: the centre must lie between low and high"},
        {with(R"([{"low":-1,"high":1}])", channels + ",\"deadBand\":0"), "/axes/0: \"centre\" is missing"},
        {with(R"([{"low":-3,"centre":0,"high":1}])", channels + ",\"deadBand\":0"),
         "/axes/0/low: must lie within -1..1"},
        {with("[]", R"("throttle":{"axis":1.5,"invert":true},"deadBand":0)"),
         "/throttle/axis: not a whole number"},
        {with("[]", R"("throttle":{"axis":-1,"invert":true},"deadBand":0)"),
         "/throttle/axis: must lie within 0..31"},
        {with("[]", R"("throttle":{"axis":1,"invert":"yes"},"deadBand":0)"),
         "/throttle/invert: not true or false"},
        {with("[]", R"("throttle":{"axis":1,"invert":true},"deadBand":0)"), "/yaw: missing"},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so that a message left by the previous one cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(DecodeSetup(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// ---- a real joystick through SDL ----

class VirtualTransmitter : public ::testing::Test {
protected:
    // A stored set-up is found by the device's name, so the virtual device, SetupKey() and
    // SetDeviceSetup() must all be given this same text.
    static constexpr const char* kName = "Strikefeed Test Transmitter";

    void SetUp() override { log::SetEchoLevel(LogLevel::Error); }
    // The virtual joystick was built on the input system, which is installed in the runtime, so
    // the joystick has to go first.
    void TearDown() override {
        device.reset();
        runtime.reset();
    }

    // Plugs nothing in, which lets a test put a set-up in the preferences before Connect(): a
    // stored set-up is read when the device connects.
    void Boot() {
        runtime = std::make_unique<Runtime>(game_test::HeadlessOptions(dataDir.Path(), false));
        runtime->AddSystem(std::make_unique<PreferenceSystem>(dataDir.Path()));
        input = &InstallInput(*runtime);
    }
    // Plugs the transmitter in and waits for the input system to open it.
    void Connect(bool gamepad = false) {
        device = std::make_unique<game_test::VirtualJoystick>(*input, kName, 6, gamepad);
        ASSERT_TRUE(device->Connect()) << "the transmitter never connected";
    }
    // Positions are in SDL's raw range, -32768..32767. An axis that is not named stays where it
    // was, and several checks after a partial move depend on that.
    void Move(std::initializer_list<std::pair<int, Sint16>> axes) { device->Move(axes); }

    game_test::TempDataDir dataDir{"input"};
    std::unique_ptr<Runtime> runtime;
    // Borrowed, not owned: null until Boot() and not to be used once TearDown() has dropped the
    // runtime.
    InputSystem* input = nullptr;
    std::unique_ptr<game_test::VirtualJoystick> device;
};

TEST_F(VirtualTransmitter, WithoutAStoredSetupTheBuiltInMappingFliesExactly) {
    Boot();
    Connect();
    const auto devices = input->Devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, kName);
    EXPECT_FALSE(devices[0].gameController);
    EXPECT_FALSE(devices[0].setup);
    EXPECT_EQ(devices[0].axes.size(), 6u);

    // Axes 0 and 1 are the left stick (y turned over), 2 and 3 the right one.
    Move({{0, 16384}, {1, -32767}, {2, -8192}, {3, 24576}});
    const float k = 1 / 32767.0f;
    // The left stick is at about (0.5, 1), a length of 1.12, and neither part is shrunk to fit a
    // unit circle. Nor is the right stick, at about (-0.25, -0.75), stretched to make up for the
    // dead zone.
    EXPECT_FLOAT_EQ(input->ControllerStick(0).x, 16384 * k);
    EXPECT_FLOAT_EQ(input->ControllerStick(0).y, 1.0f);
    EXPECT_FLOAT_EQ(input->ControllerStick(1).x, -8192 * k);
    EXPECT_FLOAT_EQ(input->ControllerStick(1).y, -24576 * k);
    // The raw reading keeps the device's own sign, while the stick value made from the same axis
    // is turned over.
    EXPECT_FLOAT_EQ(input->Devices()[0].axes[3], 24576 * k) << "the raw reading shown while calibrating";

    // The built-in dead zone is round and 0.15 wide.
    Move({{0, 2000}, {1, -2000}, {2, 0}, {3, 0}});
    // Each axis reads 2000 / 32767 = 0.061, so the stick's length is 0.086, under 0.15, and both
    // parts become exactly 0.
    EXPECT_EQ(input->ControllerStick(0), Vec2(0));
}

TEST_F(VirtualTransmitter, AStoredSetupMapsCalibratesAndInverts) {
    Boot();
    DeviceSetup s = DefaultSetup(6, 0.1f);
    // This transmitter sends throttle on axis 2, yaw on 3, pitch on 1 and roll on 0.
    s.Of(Channel::Throttle) = {2, false};
    s.Of(Channel::Yaw) = {3, false};
    s.Of(Channel::Pitch) = {1, true};
    s.Of(Channel::Roll) = {0, false};
    s.axes[0] = {-0.5f, 0, 0.5f};
    // This must come before Connect(), since connecting is when the input system looks for a
    // set-up stored under the device's name.
    SaveSetup(*Preferences(*runtime), kName, s);
    Connect();
    ASSERT_TRUE(input->Devices()[0].setup) << "the stored set-up was not read when the device connected";

    // With a set-up, stick 0 carries yaw in x and throttle in y, and stick 1 carries roll in x and
    // pitch in y, whichever axes they come from. Yaw's 1000 / 32767 = 0.03 lies inside the 0.1
    // dead band.
    Move({{0, 8192}, {1, -32767}, {2, 32767}, {3, 1000}});
    // Roll: 0.25 of the raw range is half way to this axis's end, then the dead band: (0.5-0.1)/0.9.
    EXPECT_NEAR(input->ControllerStick(1).x, 0.4f / 0.9f, 1e-4f);
    EXPECT_FLOAT_EQ(input->ControllerStick(1).y, 1.0f) << "pitch should be turned over";
    EXPECT_FLOAT_EQ(input->ControllerStick(0).y, 1.0f) << "full throttle";
    EXPECT_FLOAT_EQ(input->ControllerStick(0).x, 0.0f) << "a yaw inside the dead band moved the drone";

    // Forgetting the set-up gives the built-in mapping back at once, with the sticks where they are.
    input->SetDeviceSetup(kName, std::nullopt);
    EXPECT_FLOAT_EQ(input->ControllerStick(0).x, 8192 / 32767.0f);
    // The same 1000 that the set-up's dead band swallowed now comes through: the built-in dead
    // zone goes by the stick's length, and axis 2 is at its end.
    EXPECT_FLOAT_EQ(input->ControllerStick(1).y, -1000 / 32767.0f);
}

TEST_F(VirtualTransmitter, ABadStoredSetupFallsBackToTheBuiltInMappingAndIsKept) {
    Boot();
    const std::string bad =
        R"({"axes":[],"throttle":{"axis":1,"invert":true},"yaw":{"axis":0,"invert":false},)"
        R"("pitch":{"axis":3,"invert":true},"roll":{"axis":2,"invert":false},"deadBand":2})";
    // Written as plain text because SaveSetup takes a DeviceSetup. The only thing wrong in it is
    // the dead band of 2.
    Preferences(*runtime)->SetString(SetupKey(kName), bad);
    // Has to exist before Connect(), as the message is logged while the device is being opened.
    LogCapture log;
    Connect();
    EXPECT_FALSE(input->Devices()[0].setup);
    // The reason reaches the player two ways: here through the device list, without the device's
    // name, and below through the log, with the name in front.
    EXPECT_EQ(input->Devices()[0].setupProblem, "the stored set-up \"" + SetupKey(kName) +
                                                    "\" is unusable (/deadBand: must lie within 0..0.5)");
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(kName) + ": the stored set-up \"" +
                                                  SetupKey(kName) +
                                                  "\" is unusable (/deadBand: must lie within 0..0.5)"))
        << "the player was not told why the transmitter lost its set-up";
    Move({{0, 16384}});
    EXPECT_FLOAT_EQ(input->ControllerStick(0).x, 16384 / 32767.0f);
    EXPECT_EQ(Preferences(*runtime)->GetString(SetupKey(kName)), bad)
        << "the player's stored set-up was thrown away";
}

TEST_F(VirtualTransmitter, AGamepadFliesItsSticksUntilASetupPutsTheThrottleOnATrigger) {
    Boot();
    Connect(true);
    ASSERT_TRUE(input->Devices()[0].gameController);
    ASSERT_EQ(input->Devices()[0].axes.size(), 6u) << "a game controller has SDL's six standard axes";
    // The left stick pushed up and the right one left, as the built-in mapping reads them.
    Move({{1, -32768}, {2, -16384}});
    // SDL's lowest value is one step longer than its highest, and -32768 / 32767 would overshoot
    // to -1.00003. The reading is held at the end, so full stick is 1.
    EXPECT_FLOAT_EQ(input->ControllerStick(0).y, 1.0f);
    EXPECT_FLOAT_EQ(input->ControllerStick(1).x, -16384 / 32767.0f);

    // Throttle on the right trigger, which rests at 0 and pulls to full: calibrated from rest to end.
    DeviceSetup s = DefaultSetup(6, 0);
    s.Of(Channel::Throttle) = {5, false};
    // Low and centre are equal, which makes the axis one-sided: rest at 0 becomes 2 * 0 - 1 = -1
    // and a full pull becomes 1.
    s.axes[5] = {0, 0, 1};
    // Applies to the device already connected, without plugging it in again.
    input->SetDeviceSetup(kName, s);
    EXPECT_FLOAT_EQ(input->ControllerStick(0).y, -1.0f)
        << "the trigger at rest should be the throttle closed";
    Move({{5, 32767}});
    EXPECT_FLOAT_EQ(input->ControllerStick(0).y, 1.0f);
    EXPECT_FLOAT_EQ(input->ControllerStick(1).x, -16384 / 32767.0f) << "roll stayed on the right stick";
}

}  // namespace
