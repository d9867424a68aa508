// The settings panel's CONTROLS page from the shipped template: opening it, setting up a real (SDL
// virtual) transmitter with it, the Acro rates and the camera uptilt reaching a drone in flight.
#include <cmath>

#include "Scripts/menu/ControlsPage.h"
#include "Scripts/menu/RateCurveGraph.h"
#include "Scripts/menu/ValueBars.h"
#include "Scripts/shared/Angles.h"
#include "SettingsFixture.h"
#include "engine/input/DeviceSetup.h"
#include "tests/support/VirtualJoystick.h"

namespace settings_test {
namespace {

using game::ControlsPage;

// Absolute scene path used for taps. The lookups in OnPage start at panelRoot instead, so they
// repeat only the part from "Panel" down, and the two must change together if the template moves.
constexpr const char* kPage = "/Settings Panel/Panel/Controls/Window/";

// Adds the CONTROLS page to the settings fixture. Virtual transmitters, stored set-ups and drones
// are made by the tests themselves, since some must exist before the page opens.
class ControlsFixture : public SettingsFixture {
protected:
    // The menu's panel, opened, with its CONTROLS page shown through the window's button.
    ControlsPage* OpenPage() {
        // SpawnPanel has already run a zero-length frame, so the panel's start sequence is over
        // before OpenSettings is called.
        game::SavedSettings* s = SpawnPanel();
        if (!s) return nullptr;
        s->OpenSettings();
        // TapWidget needs the button to have a centre on screen, so the opened window gets a frame
        // first. An ASSERT failing in there leaves only that helper, and this method still goes on
        // to return the page.
        runtime->RunFrames(1);
        TapWidget("/Settings Panel/Panel/Window/Controls Button");
        return Part<ControlsPage>(panelRoot, "Panel/Controls");
    }
    // Gives null when the template has no such object or the object lacks the component.
    template <class T>
    T* OnPage(const std::string& name) {
        return Part<T>(panelRoot, "Panel/Controls/Window/" + name);
    }
    // A missing label comes back as a marker text, so the comparison fails with the label's name
    // in the message instead of reading through null.
    std::string PageText(const std::string& name) {
        auto* l = OnPage<ui::TextLabel>(name);
        return l ? l->text : "<no label " + name + ">";
    }
    // Each tap runs two frames, so the checks after it see the page's response.
    void TapOnPage(const std::string& name) { TapWidget(kPage + name); }
    input::InputSystem& Input() { return *input::InputSystem::Of(*runtime); }
};

TEST_F(ControlsFixture, ThePageOpensFromTheSettingsWindowAndLeadsBack) {
    ControlsPage* page = OpenPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->Object().ActiveInHierarchy()) << "CONTROLS did not open the page";
    EXPECT_FALSE(panelRoot->Find("Panel/Window")->ActiveSelf())
        << "the settings window stayed behind the page";
    EXPECT_EQ(PageText("Device Name"), "NO DEVICE");
    EXPECT_EQ(PageText("Device Status"),
              "No joystick or game controller is connected. Plug one in to set it up.");
    EXPECT_EQ(PageText("Rate Axis"), "ROLL");
    EXPECT_EQ(PageText("Full Stick"), "FULL STICK x1.00");
    EXPECT_EQ(PageText("Uptilt Value"), "AS BUILT");
    // With no tilt stored, the label reads AS BUILT while the slider still needs a figure to rest
    // at.
    EXPECT_FLOAT_EQ(OnPage<ui::Slider>("Uptilt")->value, 20)
        << "the slider should rest at the drone's own tilt";
    TapOnPage("Back");
    EXPECT_FALSE(page->Object().ActiveSelf());
    EXPECT_TRUE(panelRoot->Find("Panel/Window")->ActiveInHierarchy()) << "BACK did not lead to the settings";
}

TEST_F(ControlsFixture, CalibratingATransmitterStoresItsCentresAndEndsAndFliesByThem) {
    game_test::VirtualJoystick tx(Input(), "Bench Transmitter", 4);
    ASSERT_TRUE(tx.Connect());
    ASSERT_TRUE(OpenPage());
    EXPECT_EQ(PageText("Device Name"), "Bench Transmitter");
    EXPECT_EQ(PageText("Device Status"), "Built-in mapping. Any change here saves a set-up for this device.");
    EXPECT_EQ(PageText("Throttle Axis"), "AXIS 2") << "the built-in mapping puts throttle on the second axis";

    // One button walks the whole calibration: the first tap starts it, the second takes the
    // resting centres, the third stores the result. Its label names the next step, so the label
    // checks also pin the order.
    TapOnPage("Calibrate");
    EXPECT_EQ(PageText("Calibrate/Text"), "NEXT");
    // Sticks at rest: this transmitter's yaw rests a little right of the middle.
    tx.Move({{0, 3000}, {1, 0}, {2, 0}, {3, 0}});
    TapOnPage("Calibrate");
    EXPECT_EQ(PageText("Calibrate/Text"), "DONE");
    // Round every end, a frame at each, as a pilot stirs the sticks; the fourth axis is forgotten.
    for (Sint16 v : {Sint16(-20000), Sint16(26000)}) {
        tx.Move({{0, v}, {1, v}, {2, v}});
        runtime->RunFrames(1);
    }
    auto* raw = OnPage<game::ValueBars>("Raw Axes");
    ASSERT_EQ(raw->values.size(), 4u) << "the raw axes are not drawn while calibrating";
    // Raw axes are drawn as fractions of 32767, so -20000 shows as about -0.61.
    EXPECT_FLOAT_EQ(raw->lows[0], -20000 / 32767.0f);
    // The sticks are at rest again before the last tap, so the stored ends must come from the
    // extremes seen on the way and not from the position at the tap.
    tx.Move({{0, 3000}, {1, 0}, {2, 0}, {3, 0}});
    TapOnPage("Calibrate");
    EXPECT_EQ(PageText("Calibrate/Text"), "CALIBRATE");

    std::string error;
    auto stored = input::LoadSetup(prefs(), "Bench Transmitter", error);
    ASSERT_TRUE(stored) << "calibrating stored no set-up " << error;
    ASSERT_EQ(stored->axes.size(), 4u);
    EXPECT_FLOAT_EQ(stored->axes[0].low, -20000 / 32767.0f);
    EXPECT_FLOAT_EQ(stored->axes[0].centre, 3000 / 32767.0f);
    EXPECT_FLOAT_EQ(stored->axes[0].high, 26000 / 32767.0f);
    // The fourth axis read 0 throughout. Taken literally its low and high would both be 0, leaving
    // no travel to scale by, so it keeps the full -1 to 1.
    EXPECT_FLOAT_EQ(stored->axes[3].low, -1) << "an axis not moved while calibrating lost its travel";
    EXPECT_FLOAT_EQ(stored->axes[3].centre, 0);
    EXPECT_FLOAT_EQ(stored->axes[3].high, 1);
    EXPECT_EQ(PageText("Device Status"), "Own set-up, saved for this device.");

    // Full right yaw is now the calibrated end, and the resting stick reads still.
    tx.Move({{0, 26000}});
    // Raw 26000 is only about 0.79 of full scale; with the calibrated high at that same point it
    // reads 1. The resting 3000, about 0.09 raw, reads 0 below.
    EXPECT_FLOAT_EQ(Input().ControllerStick(0).x, 1.0f);
    tx.Move({{0, 3000}});
    EXPECT_FLOAT_EQ(Input().ControllerStick(0).x, 0.0f) << "the drifting centre still yaws the drone";
}

TEST_F(ControlsFixture, ChannelsMoveToOtherAxesInvertAndForgetGivesTheBuiltInMappingBack) {
    game_test::VirtualJoystick tx(Input(), "Bench Transmitter", 4);
    ASSERT_TRUE(tx.Connect());
    ASSERT_TRUE(OpenPage());
    // Stored axis numbers count from 0 and the labels from 1: throttle goes from 1 (AXIS 2) to 2
    // (AXIS 3), and roll steps back to 1, the axis throttle just left. Each tap saves at once.
    TapOnPage("Throttle Next");
    TapOnPage("Roll Previous");
    TapOnPage("Yaw Invert");
    std::string error;
    auto stored = input::LoadSetup(prefs(), "Bench Transmitter", error);
    ASSERT_TRUE(stored) << error;
    EXPECT_EQ(stored->Of(input::Channel::Throttle).axis, 2);
    EXPECT_EQ(stored->Of(input::Channel::Roll).axis, 1);
    EXPECT_TRUE(stored->Of(input::Channel::Yaw).invert);
    EXPECT_TRUE(stored->Of(input::Channel::Throttle).invert) << "moving the axis lost the channel's invert";
    EXPECT_EQ(PageText("Throttle Axis"), "AXIS 3");

    // Throttle is inverted, so the bottom of axis index 2 must read as full throttle, +1.
    tx.Move({{0, 16384}, {1, 0}, {2, -32767}, {3, 0}});
    runtime->RunFrames(1);
    EXPECT_FLOAT_EQ(Input().ControllerStick(0).y, 1.0f) << "throttle should follow axis 3, turned over";
    auto* bars = OnPage<game::ValueBars>("Channel Bars");
    ASSERT_EQ(bars->values.size(), 4u);
    EXPECT_FLOAT_EQ(bars->values[0], 1.0f) << "the throttle reading drawn on the page";

    TapOnPage("Forget");
    EXPECT_FALSE(prefs().HasKey(input::SetupKey("Bench Transmitter")));
    EXPECT_EQ(PageText("Throttle Axis"), "AXIS 2");
    // Yaw was inverted in the forgotten set-up, which would turn this half deflection into about
    // -0.5; the built-in mapping gives +0.5.
    tx.Move({{0, 16384}});
    EXPECT_FLOAT_EQ(Input().ControllerStick(0).x, 16384 / 32767.0f) << "FORGET left the set-up flying";
}

TEST_F(ControlsFixture, AnUnreadableStoredSetupIsSaidAndKeptUntilThePlayerChangesSomething) {
    // Stored before the device connects, so the bad text is already there when its set-up is first
    // looked for.
    prefs().SetString(input::SetupKey("Bench Transmitter"), "{half a set-up");
    game_test::VirtualJoystick tx(Input(), "Bench Transmitter", 4);
    ASSERT_TRUE(tx.Connect());
    ASSERT_TRUE(OpenPage());
    EXPECT_EQ(PageText("Device Status"),
              "Its stored set-up cannot be read; the built-in mapping flies it until a change here.");
    // Connecting and opening the page must not overwrite the text; only the tap below replaces it.
    EXPECT_EQ(prefs().GetString(input::SetupKey("Bench Transmitter")), "{half a set-up");
    TapOnPage("Pitch Invert");
    std::string error;
    auto stored = input::LoadSetup(prefs(), "Bench Transmitter", error);
    ASSERT_TRUE(stored) << "the change did not save a good set-up: " << error;
    EXPECT_FALSE(stored->Of(input::Channel::Pitch).invert)
        << "the built-in pitch is turned over; the tap turns it back";
    EXPECT_EQ(PageText("Device Status"), "Own set-up, saved for this device.");
}

TEST_F(ControlsFixture, RatesFromTheSlidersAreStoredAndReachTheDroneInFlight) {
    game::DroneScript* drone = SpawnDrone();
    ASSERT_TRUE(drone);
    // SpawnDrone runs no frame itself; this one lets the drone start before the sliders change
    // anything.
    runtime->Frame(0);
    ASSERT_TRUE(OpenPage());
    // The Rate and Expo sliders serve whichever axis is chosen, and the page opens on ROLL. No
    // frame runs before the checks, so storing and applying must happen within SetValue.
    OnPage<ui::Slider>("Rate")->SetValue(2);
    OnPage<ui::Slider>("Expo")->SetValue(0.5f);
    EXPECT_FLOAT_EQ(prefs().GetFloat("RollRate"), 2);
    EXPECT_FLOAT_EQ(prefs().GetFloat("RollExpo"), 0.5f);
    EXPECT_FLOAT_EQ(drone->acroRates.roll.rate, 2);
    EXPECT_FLOAT_EQ(drone->acroRates.roll.expo, 0.5f);
    EXPECT_FLOAT_EQ(drone->acroRates.pitch.rate, 1) << "a roll rate changed another axis";
    EXPECT_EQ(PageText("Rate Value"), "2.00");
    // Full stick follows the rate alone: an expo of 0.5 bends the curve but leaves its end at 2.
    EXPECT_EQ(PageText("Full Stick"), "FULL STICK x2.00");
    EXPECT_FLOAT_EQ(OnPage<game::RateCurveGraph>("Rate Curve")->rates.expo, 0.5f)
        << "the curve was not redrawn";

    TapOnPage("Next Rate Axis");
    EXPECT_EQ(PageText("Rate Axis"), "PITCH");
    EXPECT_FLOAT_EQ(OnPage<ui::Slider>("Rate")->value, 1) << "the pitch page showed the roll figures";
    // Two steps back from PITCH pass ROLL and wrap round to YAW.
    TapOnPage("Previous Rate Axis");
    TapOnPage("Previous Rate Axis");
    EXPECT_EQ(PageText("Rate Axis"), "YAW");
}

TEST_F(ControlsFixture, UptiltFromTheSliderTiltsTheFlyingCameraAndResetGivesTheTemplatesBack) {
    game::DroneScript* drone = SpawnDrone();
    ASSERT_TRUE(drone);
    runtime->Frame(0);
    ASSERT_TRUE(OpenPage());
    OnPage<ui::Slider>("Uptilt")->SetValue(35);
    EXPECT_FLOAT_EQ(prefs().GetFloat("CameraUptilt"), 35);
    // Tilting up is a negative x angle. Normalizing makes the check independent of the form the
    // angle comes in: 325 and -35 are the same tilt.
    EXPECT_NEAR(game::NormalizeAngle(drone->thisCamera->LocalEulerAngles().x), -35, 1e-3f)
        << "the flying drone's camera did not tilt";
    EXPECT_EQ(PageText("Uptilt Value"), "35\u00b0");
    TapOnPage("Reset Uptilt");
    // Reset removes the key instead of storing 20, which is what brings AS BUILT back. Returning
    // the slider to 20 must not count as a player's change, or the key would be written again.
    EXPECT_FALSE(prefs().HasKey("CameraUptilt"));
    EXPECT_NEAR(game::NormalizeAngle(drone->thisCamera->LocalEulerAngles().x), -20, 1e-3f)
        << "RESET left the flying drone's camera at the player's tilt";
    EXPECT_EQ(PageText("Uptilt Value"), "AS BUILT");
    EXPECT_FLOAT_EQ(OnPage<ui::Slider>("Uptilt")->value, 20);
}

}  // namespace
}  // namespace settings_test
