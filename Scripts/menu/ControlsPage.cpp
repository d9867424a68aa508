/*
 * Lets the player map, invert and calibrate an input device's axes and tune the turn rates and the
 * camera uptilt, with changes taking effect while the page is open. Device edits share one path:
 * find the selected device, take its stored set-up or a default, alter that copy, save it and
 * redraw. Rate and uptilt edits go to the preferences and straight into the drones found in the
 * scene. Calibration spans many frames: button presses move it from stage to stage, while the
 * per-frame redraw gathers the extremes between them. Changing device, closing or reopening the
 * page abandons a calibration, because its captured readings belong to one device and one sitting.
 */
#include "Scripts/menu/ControlsPage.h"

#include <algorithm>
#include <cmath>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/LauncherDrone.h"
#include "Scripts/menu/RateCurveGraph.h"
#include "Scripts/menu/ValueBars.h"
#include "engine/core/Format.h"
#include "engine/input/InputSystem.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"

namespace game {

using engine::input::Channel;
using engine::input::DeviceSetup;
using engine::input::kChannelCount;

namespace {

// Less travel than this while calibrating means the axis was not moved.
constexpr float kMinCalibratedTravel = 0.1f;
// Indexed by the rate axis (0 roll, 1 pitch, 2 yaw). The channel table below and RatesOf use the
// same order, so a reordering has to touch all three.
constexpr const char* kRateAxisNames[3] = {"ROLL", "PITCH", "YAW"};
// The channel each rate axis reads its live stick from.
constexpr Channel kRateChannels[3] = {Channel::Roll, Channel::Pitch, Channel::Yaw};
// Names by axis index on a game controller. Other devices, and controller axes past these six, get
// a numbered name from AxisName.
constexpr const char* kControllerAxes[] = {"LEFT X",  "LEFT Y",       "RIGHT X",
                                           "RIGHT Y", "LEFT TRIGGER", "RIGHT TRIGGER"};

void SetText(const engine::Handle<engine::ui::TextLabel>& label, const std::string& text) {
    if (auto* l = label.Get()) l->SetText(text);
}

// Returns a reference into the caller's rates, so assigning through it edits them in place. Any
// index other than 0 or 1 means yaw.
multirotor::AxisRates& RatesOf(multirotor::AcroRates& r, int axis) {
    return axis == 0 ? r.roll : axis == 1 ? r.pitch : r.yaw;
}

}  // namespace

void ControlsPage::Describe(engine::Describer<ControlsPage>& d) {
    // These names are plain strings, so renaming a member leaves them as they were.
    d.Field("settingsWindow", &ControlsPage::settingsWindow)
        .Field("deviceName", &ControlsPage::deviceName)
        .Field("deviceStatus", &ControlsPage::deviceStatus)
        .Field("axisNames", &ControlsPage::axisNames)
        .Field("inverts", &ControlsPage::inverts)
        .Field("channelBars", &ControlsPage::channelBars)
        .Field("rawAxes", &ControlsPage::rawAxes)
        .Field("calibrationHint", &ControlsPage::calibrationHint)
        .Field("calibrateText", &ControlsPage::calibrateText)
        .Field("deadBand", &ControlsPage::deadBand)
        .Field("deadBandText", &ControlsPage::deadBandText)
        .Field("rateAxisName", &ControlsPage::rateAxisName)
        .Field("rate", &ControlsPage::rate)
        .Field("superRate", &ControlsPage::superRate)
        .Field("expo", &ControlsPage::expo)
        .Field("rateText", &ControlsPage::rateText)
        .Field("superRateText", &ControlsPage::superRateText)
        .Field("expoText", &ControlsPage::expoText)
        .Field("fullStickText", &ControlsPage::fullStickText)
        .Field("curve", &ControlsPage::curve)
        .Field("uptilt", &ControlsPage::uptilt)
        .Field("uptiltText", &ControlsPage::uptiltText)
        .Field("templateUptilt", &ControlsPage::templateUptilt);
    d.Method("Open", &ControlsPage::Open)
        .Method("Close", &ControlsPage::Close)
        .Method("NextDevice", &ControlsPage::NextDevice)
        .Method("NextAxis", &ControlsPage::NextAxis)
        .Method("PreviousAxis", &ControlsPage::PreviousAxis)
        .Method("InvertChanged", &ControlsPage::InvertChanged)
        .Method("CalibrateStep", &ControlsPage::CalibrateStep)
        .Method("DeadBandChanged", &ControlsPage::DeadBandChanged)
        .Method("ForgetSetup", &ControlsPage::ForgetSetup)
        .Method("NextRateAxis", &ControlsPage::NextRateAxis)
        .Method("RatesChanged", &ControlsPage::RatesChanged)
        .Method("UptiltChanged", &ControlsPage::UptiltChanged)
        .Method("ResetUptilt", &ControlsPage::ResetUptilt);
}

// ---- showing ----

void ControlsPage::Open() {
    if (auto* window = settingsWindow.Get()) window->SetActive(false);
    Object().SetActive(true);
}

void ControlsPage::Close() {
    // Drops a half-done calibration without saving it; the device keeps the set-up it had.
    calibration_ = Calibration::Off;
    Object().SetActive(false);
    if (auto* window = settingsWindow.Get()) window->SetActive(true);
}

void ControlsPage::OnEnabled() {
    calibration_ = Calibration::Off;
    // The stored rates are read once per showing. From here on rates_ is the working copy that the
    // sliders edit and the graph draws.
    rates_ = multirotor::ReadAcroRates(GetRuntime());
    ShowRates();
    ShowUptilt();
    ShowDevice();
}

void ControlsPage::OnFrame() {
    // Redrawing each frame keeps the bars live, and it is also what samples the sticks during
    // calibration: without it, ends reached between two button presses would be missed.
    ShowDevice();
}

std::optional<ControlsPage::Device> ControlsPage::SelectedDevice() {
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    if (!input) return std::nullopt;
    const auto devices = input->Devices();
    if (devices.empty()) return std::nullopt;
    // The selection is remembered by name rather than by position, so it survives other devices
    // being plugged in or removed.
    auto it =
        std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.name == selected_; });
    if (it == devices.end()) {
        // The selected device is gone, or none was chosen yet: fall back to the first in the list.
        // Calibration stops, since the captured readings came from another device.
        it = devices.begin();
        selected_ = it->name;
        calibration_ = Calibration::Off;
    }
    // The caller gets a snapshot of the axes as they read now; a later reading needs another call.
    return Device{it->name, it->gameController, it->axes, it->setup, it->setupProblem};
}

DeviceSetup ControlsPage::WorkingSetup(const Device& device) const {
    // Without a stored set-up the editing starts from a default sized to the device's axes.
    // Nothing is stored by asking for it: a handler has to pass the result to Save.
    if (device.setup) return *device.setup;
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    const float band = input ? input->Settings().controllerDeadZone : 0.15f;
    return engine::input::DefaultSetup(static_cast<int>(device.axes.size()), band);
}

std::string ControlsPage::AxisName(const Device& device, int axis) const {
    if (device.gameController && axis >= 0 && axis < static_cast<int>(std::size(kControllerAxes)))
        return kControllerAxes[axis];
    // Numbered from 1 for the player: index 2 reads "AXIS 3" on a plain joystick but "RIGHT X" on
    // a game controller.
    return "AXIS " + engine::FormatInt(axis + 1);
}

void ControlsPage::ShowDevice() {
    const std::optional<Device> device = SelectedDevice();
    auto* bars = channelBars.Get();
    auto* raw = rawAxes.Get();
    if (!device) {
        SetText(deviceName, "NO DEVICE");
        SetText(deviceStatus, "No joystick or game controller is connected. Plug one in to set it up.");
        for (auto& l : axisNames)
            SetText(l, "-");
        // The bars keep one value per channel, all at zero, while the raw axes are emptied because
        // there is no device to give them a count.
        if (bars) bars->values.assign(kChannelCount, 0.0f);
        if (raw) raw->values.clear();
        SetText(calibrationHint, "");
        SetText(calibrateText, "CALIBRATE");
        if (auto* c = curve.Get()) c->stick = 0;
        return;
    }
    const DeviceSetup setup = WorkingSetup(*device);
    SetText(deviceName, device->name.empty() ? "UNNAMED DEVICE" : device->name);
    if (device->setup)
        SetText(deviceStatus, "Own set-up, saved for this device.");
    else if (!device->setupProblem.empty())
        SetText(deviceStatus,
                "Its stored set-up cannot be read; the built-in mapping flies it until a change here.");
    else
        SetText(deviceStatus, "Built-in mapping. Any change here saves a set-up for this device.");
    for (int ch = 0; ch < kChannelCount; ++ch) {
        if (ch < static_cast<int>(axisNames.size()))
            SetText(axisNames[ch], AxisName(*device, setup.channels[ch].axis));
        // Set without notifying, so that showing a stored value is not taken for an edit by the
        // player and saved again. The sliders on this page are filled the same way.
        if (ch < static_cast<int>(inverts.size()))
            if (auto* t = inverts[ch].Get()) t->SetIsOnWithoutNotify(setup.channels[ch].invert);
    }
    const auto channels = engine::input::ReadChannels(setup, device->axes);
    if (bars) bars->values.assign(channels.begin(), channels.end());
    // Moves the graph's marker with the live stick of the rate axis being edited, so turning the
    // page to PITCH makes it follow the pitch channel.
    if (auto* c = curve.Get()) c->stick = channels[static_cast<int>(kRateChannels[rateAxis_])];
    if (auto* s = deadBand.Get()) s->SetValueWithoutNotify(setup.deadBand);
    SetText(deadBandText, engine::FormatInt(engine::RoundToInt(setup.deadBand * 100)) + "%");

    const size_t n = device->axes.size();
    // Widens the range with this frame's reading. An axis resting at 0.02 that visits -0.9 and
    // then 0.8 ends with low -0.9 and high 0.8. The size test skips devices whose axis count no
    // longer matches the captured arrays, which would otherwise be read out of bounds.
    if (calibration_ == Calibration::Ends && lows_.size() == n) {
        for (size_t a = 0; a < n; ++a) {
            lows_[a] = std::min(lows_[a], device->axes[a]);
            highs_[a] = std::max(highs_[a], device->axes[a]);
        }
    }
    if (raw) {
        raw->values = device->axes;
        // Cleared first, so that during the Centre stage, which fills none of them, no old marks
        // stay on the raw bars.
        raw->lows.clear();
        raw->centres.clear();
        raw->highs.clear();
        if (calibration_ == Calibration::Ends) {
            raw->lows = lows_;
            raw->centres = centres_;
            raw->highs = highs_;
        } else if (calibration_ == Calibration::Off) {
            for (size_t a = 0; a < n; ++a) {
                // An axis the set-up has no calibration for is drawn with the default one.
                const engine::input::AxisCalibration c =
                    a < setup.axes.size() ? setup.axes[a] : engine::input::AxisCalibration{};
                raw->lows.push_back(c.low);
                raw->centres.push_back(c.centre);
                raw->highs.push_back(c.high);
            }
        }
    }
    switch (calibration_) {
        case Calibration::Off:
            SetText(calibrationHint, "Calibrate to find where each stick rests and how far it travels.");
            SetText(calibrateText, "CALIBRATE");
            break;
        case Calibration::Centre:
            SetText(calibrationHint,
                    "Let every stick rest in the middle, the throttle too, then press NEXT.");
            SetText(calibrateText, "NEXT");
            break;
        case Calibration::Ends:
            SetText(calibrationHint, "Move every stick to all its ends, then press DONE.");
            SetText(calibrateText, "DONE");
            break;
    }
}

void ControlsPage::ShowRates() {
    // Shows only the axis picked by rateAxis_; the other two stay in rates_ unseen.
    const multirotor::AxisRates& r = RatesOf(rates_, rateAxis_);
    SetText(rateAxisName, kRateAxisNames[rateAxis_]);
    if (auto* s = rate.Get()) s->SetValueWithoutNotify(r.rate);
    if (auto* s = superRate.Get()) s->SetValueWithoutNotify(r.superRate);
    if (auto* s = expo.Get()) s->SetValueWithoutNotify(r.expo);
    SetText(rateText, engine::FormatFixed(r.rate, 2));
    SetText(superRateText, engine::FormatFixed(r.superRate, 2));
    SetText(expoText, engine::FormatFixed(r.expo, 2));
    // The curve evaluated at full deflection, so the player sees what the three values add up to
    // at the end of the stick.
    SetText(fullStickText, "FULL STICK x" + engine::FormatFixed(multirotor::RateCurve(1, r), 2));
    if (auto* c = curve.Get()) c->rates = r;
}

void ControlsPage::ShowUptilt() {
    // An absent preference is different from a stored 0. Absent puts the slider at templateUptilt
    // and reads "AS BUILT"; a stored 0 reads as zero degrees.
    const std::optional<float> stored = multirotor::ReadCameraUptilt(GetRuntime());
    if (auto* s = uptilt.Get()) s->SetValueWithoutNotify(stored.value_or(templateUptilt));
    SetText(uptiltText, stored ? engine::FormatInt(engine::RoundToInt(*stored)) + "\u00b0" : "AS BUILT");
}

// ---- the device ----

void ControlsPage::Save(const Device& device, const DeviceSetup& setup) {
    // Two separate steps: the preferences keep the set-up under the device's name, and the input
    // system is handed it for use now. Either is skipped when its system is absent.
    if (auto* prefs = engine::Preferences(GetRuntime())) engine::input::SaveSetup(*prefs, device.name, setup);
    if (auto* input = engine::input::InputSystem::Of(GetRuntime())) input->SetDeviceSetup(device.name, setup);
}

void ControlsPage::NextDevice(int direction) {
    auto* input = engine::input::InputSystem::Of(GetRuntime());
    if (!input) return;
    const auto devices = input->Devices();
    if (devices.empty()) return;
    const int count = static_cast<int>(devices.size());
    int at = 0;
    for (int i = 0; i < count; ++i)
        if (devices[i].name == selected_) at = i;
    // Steps one place and wraps both ways. The extra count is needed because % keeps the sign in
    // C++: with three devices, stepping back from 0 gives -1, then 2.
    at = ((at + (direction < 0 ? -1 : 1)) % count + count) % count;
    selected_ = devices[at].name;
    calibration_ = Calibration::Off;
    ShowDevice();
}

void ControlsPage::NextAxis(int channel) {
    const auto device = SelectedDevice();
    if (!device || device->axes.empty() || channel < 0 || channel >= kChannelCount) return;
    DeviceSetup setup = WorkingSetup(*device);
    const int count = static_cast<int>(device->axes.size());
    // The clamp brings an index from outside the device's range to an edge before stepping. With
    // four axes, 3 wraps to 0, -1 goes to 0, and 9 is first cut to 3 and so also goes to 0.
    setup.channels[channel].axis = (std::clamp(setup.channels[channel].axis, -1, count - 1) + 1) % count;
    Save(*device, setup);
    ShowDevice();
}

void ControlsPage::PreviousAxis(int channel) {
    const auto device = SelectedDevice();
    if (!device || device->axes.empty() || channel < 0 || channel >= kChannelCount) return;
    DeviceSetup setup = WorkingSetup(*device);
    const int count = static_cast<int>(device->axes.size());
    // Adding count - 1 steps back without going negative. With four axes, 2 goes to 1 and 0 wraps
    // to 3; the upper clamp is count itself, so an index of 9 becomes 4 and lands on 3, the last
    // axis.
    setup.channels[channel].axis = (std::clamp(setup.channels[channel].axis, 0, count) + count - 1) % count;
    Save(*device, setup);
    ShowDevice();
}

void ControlsPage::InvertChanged() {
    const auto device = SelectedDevice();
    if (!device) return;
    DeviceSetup setup = WorkingSetup(*device);
    // All toggles are compared with the set-up, as the call does not say which one moved. Saving
    // only on a real difference keeps a device on its built-in mapping when nothing changed.
    bool changed = false;
    for (int ch = 0; ch < kChannelCount && ch < static_cast<int>(inverts.size()); ++ch)
        if (auto* t = inverts[ch].Get(); t && t->isOn != setup.channels[ch].invert) {
            setup.channels[ch].invert = t->isOn;
            changed = true;
        }
    if (changed) Save(*device, setup);
    ShowDevice();
}

void ControlsPage::CalibrateStep() {
    const auto device = SelectedDevice();
    if (!device) return;
    switch (calibration_) {
        case Calibration::Off:
            calibration_ = Calibration::Centre;
            break;
        case Calibration::Centre:
            // Centres, lows and highs all start from the resting position, so the travel of every
            // axis begins at zero and the three arrays have equal length.
            centres_ = lows_ = highs_ = device->axes;
            calibration_ = Calibration::Ends;
            break;
        case Calibration::Ends: {
            DeviceSetup setup = WorkingSetup(*device);
            // Fits the calibrations to the device's present axis count: added entries get default
            // values and surplus ones are dropped.
            setup.axes.resize(device->axes.size());
            for (size_t a = 0; a < device->axes.size() && a < centres_.size(); ++a) {
                // Takes in the reading at the moment of the press as well, which may lie beyond
                // the last frame's. With the 0.1 threshold, an axis that drifted from -0.03 to
                // 0.05 moved 0.08 and is skipped below.
                const float low = std::min(lows_[a], device->axes[a]);
                const float high = std::max(highs_[a], device->axes[a]);
                // An axis left alone keeps what it had, so a stick forgotten while stirring stays alive.
                if (high - low < kMinCalibratedTravel) continue;
                // The clamp guarantees low <= centre <= high in what is stored.
                setup.axes[a] = {low, std::clamp(centres_[a], low, high), high};
            }
            // Switched off before the redraw at the end, so the raw bars go back to showing the
            // set-up's calibration instead of the captured arrays.
            calibration_ = Calibration::Off;
            Save(*device, setup);
            break;
        }
    }
    ShowDevice();
}

void ControlsPage::DeadBandChanged() {
    const auto device = SelectedDevice();
    auto* slider = deadBand.Get();
    if (!device || !slider) return;
    DeviceSetup setup = WorkingSetup(*device);
    // Stored as a fraction, not the percentage shown: 0.15 is displayed as 15%.
    setup.deadBand = std::clamp(slider->value, 0.0f, DeviceSetup::kMaxDeadBand);
    Save(*device, setup);
    ShowDevice();
}

void ControlsPage::ForgetSetup() {
    const auto device = SelectedDevice();
    if (!device) return;
    // Undoes both halves of Save. Deleting only the stored key would leave the set-up active in
    // the input system for now; clearing only the input system would leave it in the preferences.
    calibration_ = Calibration::Off;
    if (auto* prefs = engine::Preferences(GetRuntime()))
        prefs->DeleteKey(engine::input::SetupKey(device->name));
    if (auto* input = engine::input::InputSystem::Of(GetRuntime()))
        input->SetDeviceSetup(device->name, std::nullopt);
    ShowDevice();
}

// ---- rates ----

void ControlsPage::NextRateAxis(int direction) {
    // Wraps among the three axes in both directions: back from roll (0) gives yaw (2).
    rateAxis_ = ((rateAxis_ + (direction < 0 ? -1 : 1)) % 3 + 3) % 3;
    ShowRates();
    // The graph's stick marker must switch to the new axis's channel too, and that is set in
    // ShowDevice.
    ShowDevice();
}

void ControlsPage::RatesChanged() {
    // A reference into rates_, so the edits below stay on the page when the player turns to
    // another axis and back. A slider that is not linked leaves its value as it was.
    multirotor::AxisRates& r = RatesOf(rates_, rateAxis_);
    if (auto* s = rate.Get())
        r.rate = std::clamp(s->value, multirotor::AxisRates::kMinRate, multirotor::AxisRates::kMaxRate);
    if (auto* s = superRate.Get())
        r.superRate = std::clamp(s->value, 0.0f, multirotor::AxisRates::kMaxSuperRate);
    if (auto* s = expo.Get()) r.expo = std::clamp(s->value, 0.0f, 1.0f);
    if (auto* prefs = engine::Preferences(GetRuntime())) {
        // The second key index picks the value: 0 rate, 1 super rate, 2 expo. All three are
        // written even if one slider moved.
        prefs->SetFloat(multirotor::RateKey(rateAxis_, 0), r.rate);
        prefs->SetFloat(multirotor::RateKey(rateAxis_, 1), r.superRate);
        prefs->SetFloat(multirotor::RateKey(rateAxis_, 2), r.expo);
    }
    // Copies just the edited axis into the drones already in the scene, so they fly with the new
    // values without reading the preferences again.
    for (DroneScript* d : GetScene().FindComponents<DroneScript>(true))
        RatesOf(d->acroRates, rateAxis_) = r;
    ShowRates();
}

// ---- camera uptilt ----

void ControlsPage::UptiltChanged() {
    auto* slider = uptilt.Get();
    if (!slider) return;
    const float degrees = std::clamp(slider->value, 0.0f, multirotor::kMaxCameraUptilt);
    // The same key is deleted by ResetUptilt, so the two must be renamed together. The store is
    // written before ShowUptilt, which reads the angle back from there.
    if (auto* prefs = engine::Preferences(GetRuntime())) prefs->SetFloat("CameraUptilt", degrees);
    ApplyUptiltToDrones(degrees);
    ShowUptilt();
}

void ControlsPage::ResetUptilt() {
    if (auto* prefs = engine::Preferences(GetRuntime())) prefs->DeleteKey("CameraUptilt");
    // No angle means each drone returns to its own built tilt, which may differ from one drone to
    // the next.
    ApplyUptiltToDrones(std::nullopt);
    ShowUptilt();
}

// With a value, all drones reached get that angle; without one, a drone built at 20 degrees goes
// back to 20 and one built at 35 to 35. The generic lambda serves both drone classes, which need
// only share the two member names it uses.
void ControlsPage::ApplyUptiltToDrones(std::optional<float> degrees) {
    // A drone that has not had its first frame tilts its camera itself then, from the store.
    auto tilt = [&](auto* d) {
        if (!d->cameraUptiltAsBuilt) return;
        if (auto* camera = d->thisCamera.Get())
            multirotor::TiltCamera(*camera, degrees.value_or(*d->cameraUptiltAsBuilt));
    };
    for (DroneScript* d : GetScene().FindComponents<DroneScript>(true))
        tilt(d);
    for (LauncherDrone* d : GetScene().FindComponents<LauncherDrone>(true))
        tilt(d);
}

}  // namespace game
