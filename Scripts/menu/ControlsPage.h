// The CONTROLS page of the settings panel: the pilot's transmitter or game controller and how the drone
// answers it.
//
// - Device: the connected joysticks and game controllers by name, one at a time (the arrows go through
//   them). Each has its own set-up, stored under its name (engine/input/DeviceSetup.h) the moment it
//   changes; a device without one flies on the built-in mapping, and FORGET gives that back.
// - Channels: the raw axis behind throttle, yaw, pitch and roll, each with an invert, and the four
//   channel readings drawn live.
// - Calibration: CALIBRATE, then NEXT with the sticks resting in the middle (the centre of every axis),
//   then DONE after moving every stick to all its ends (the ends; an axis left alone keeps what it had);
//   the raw axes are drawn live with their marks. And the dead band around each centre.
// - Acro rates: rate, super rate and expo for roll, pitch and yaw, with the curve drawn live.
// - Camera uptilt: the FPV camera's tilt above the nose, 0 to 50 degrees, for every drone; until the
//   player sets one each drone keeps its own (RESET goes back to that, in flight too).
//
// The page lives on the panel's hidden "Controls" object and updates only while it shows. Rates and
// uptilt reach every drone in the scene at once, so a change in the pause menu takes effect in flight.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Scripts/drones/MultirotorFlight.h"
#include "engine/input/DeviceSetup.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Slider;
class TextLabel;
class Toggle;
}  // namespace engine::ui

namespace game {

class ValueBars;
class RateCurveGraph;

class ControlsPage : public engine::Component {
public:
    engine::Handle<engine::SceneObject> settingsWindow;  // the panel's main window, hidden meanwhile

    engine::Handle<engine::ui::TextLabel> deviceName, deviceStatus;
    // One each for throttle, yaw, pitch and roll, in that order.
    std::vector<engine::Handle<engine::ui::TextLabel>> axisNames;
    std::vector<engine::Handle<engine::ui::Toggle>> inverts;
    engine::Handle<ValueBars> channelBars;  // four rows, in the same order

    engine::Handle<ValueBars> rawAxes;
    engine::Handle<engine::ui::TextLabel> calibrationHint, calibrateText;
    engine::Handle<engine::ui::Slider> deadBand;
    engine::Handle<engine::ui::TextLabel> deadBandText;

    engine::Handle<engine::ui::TextLabel> rateAxisName;
    engine::Handle<engine::ui::Slider> rate, superRate, expo;
    engine::Handle<engine::ui::TextLabel> rateText, superRateText, expoText, fullStickText;
    engine::Handle<RateCurveGraph> curve;

    engine::Handle<engine::ui::Slider> uptilt;
    engine::Handle<engine::ui::TextLabel> uptiltText;
    // Where the slider rests while no uptilt is stored: the kamikaze drone's own tilt.
    float templateUptilt = 20;

    void OnEnabled() override;
    void OnFrame() override;

    // The settings window's CONTROLS button and the page's BACK.
    void Open();
    void Close();

    void NextDevice(int direction);
    void NextAxis(int channel);
    void PreviousAxis(int channel);
    void InvertChanged();
    // CALIBRATE, NEXT, DONE: one press per step.
    void CalibrateStep();
    void DeadBandChanged();
    // Deletes the device's stored set-up; the built-in mapping flies it again.
    void ForgetSetup();

    void NextRateAxis(int direction);
    void RatesChanged();

    void UptiltChanged();
    void ResetUptilt();

    static void Describe(engine::Describer<ControlsPage>& d);

private:
    enum class Calibration { Off, Centre, Ends };
    struct Device {
        std::string name;
        bool gameController = false;
        std::vector<float> axes;
        std::optional<engine::input::DeviceSetup> setup;
        std::string setupProblem;
    };

    std::optional<Device> SelectedDevice();
    // The device's set-up, or the built-in mapping written as one.
    engine::input::DeviceSetup WorkingSetup(const Device& device) const;
    void Save(const Device& device, const engine::input::DeviceSetup& setup);
    void ShowDevice();
    void ShowRates();
    void ShowUptilt();
    // Every started drone's FPV camera to `degrees`, or with none back to its template's tilt.
    void ApplyUptiltToDrones(std::optional<float> degrees);
    std::string AxisName(const Device& device, int axis) const;

    std::string selected_;  // the device shown, by name
    int rateAxis_ = 0;      // 0 roll, 1 pitch, 2 yaw
    multirotor::AcroRates rates_;
    Calibration calibration_ = Calibration::Off;
    std::vector<float> centres_, lows_, highs_;
};

}  // namespace game
