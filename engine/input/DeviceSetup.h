// How one joystick or game controller becomes the four flight channels: which raw axis feeds each of
// throttle, yaw, pitch and roll, whether it is turned over, where each axis rests and how far it travels
// (an RC transmitter over USB reports its own axis order and ranges; a worn gamepad stick drifts), and a
// dead band around the centre. A set-up is kept per device name in the preference store as one text
// value; a device without one keeps the input system's built-in mapping.
//
// Raw axis values are SDL's readings scaled to [-1, 1] exactly as they arrive (no flip of y), so a
// stick pushed up on most devices reads negative and its channel is inverted in the set-up.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class PreferenceStore;
}

namespace engine::input {

enum class Channel { Throttle = 0, Yaw = 1, Pitch = 2, Roll = 3 };
inline constexpr int kChannelCount = 4;
// "throttle", "yaw", "pitch", "roll": the names used in the stored text.
const char* ChannelName(Channel channel);

// Where one raw axis rests and where its ends are, in raw units.
struct AxisCalibration {
    float low = -1;
    float centre = 0;
    float high = 1;
};

struct ChannelMapping {
    int axis = 0;  // raw axis index; an axis the device does not have reads 0
    bool invert = false;
};

struct DeviceSetup {
    static constexpr int kMaxAxes = 32;
    static constexpr float kMaxDeadBand = 0.5f;

    std::array<ChannelMapping, kChannelCount> channels{};
    std::vector<AxisCalibration> axes;  // by raw axis; an axis past the end reads as calibrated -1..1
    float deadBand = 0;                 // fraction of each half travel around the centre that reads 0

    const ChannelMapping& Of(Channel c) const { return channels[static_cast<int>(c)]; }
    ChannelMapping& Of(Channel c) { return channels[static_cast<int>(c)]; }
};

// The built-in mapping written as a set-up, the page's starting point for a device without one: raw
// axes 0 and 1 are yaw and throttle (turned over), 2 and 3 roll and pitch (turned over), every axis at
// -1..0..1, and a dead band as wide as the built-in one.
DeviceSetup DefaultSetup(int axisCount, float deadBand);

// One calibrated axis in [-1, 1]: -1 at `low`, 0 at `centre`, 1 at `high`, linear on each side. An axis
// calibrated with its centre at an end (a trigger, a throttle stick that has no spring) runs linearly
// from `low` to `high` instead; one that never moved reads 0. Inside the dead band it reads 0 and
// beyond it grows from 0 again, so the band shows no step.
float CalibratedAxis(float raw, const AxisCalibration& calibration, float deadBand);

// The four channels, indexed by Channel, from the device's raw axis values.
std::array<float, kChannelCount> ReadChannels(const DeviceSetup& setup, const std::vector<float>& raw);

// The stored text of a set-up and back. Decoding refuses anything out of range or missing and says
// where: "/axes/2/centre: the centre must lie between low and high".
std::string EncodeSetup(const DeviceSetup& setup);
std::optional<DeviceSetup> DecodeSetup(const std::string& text, std::string& error);

// The preference key of a device's set-up.
std::string SetupKey(const std::string& deviceName);
// The stored set-up of a device: none when nothing is stored; none with `error` set when the stored
// value is unusable (the value itself is left as it is, so nothing is lost).
std::optional<DeviceSetup> LoadSetup(const PreferenceStore& store, const std::string& deviceName,
                                     std::string& error);
void SaveSetup(PreferenceStore& store, const std::string& deviceName, const DeviceSetup& setup);

}  // namespace engine::input
