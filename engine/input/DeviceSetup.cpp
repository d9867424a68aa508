/*
 * Turns raw axis readings into the four flight channels and keeps each device's mapping as JSON
 * text in the preference store. ReadChannels picks the axis mapped to a channel, lets
 * CalibratedAxis bring its reading to -1..1 and then applies the inversion. LoadSetup and
 * SaveSetup pass through DecodeSetup and EncodeSetup under a key built from the device name. While
 * decoding, a failed check throws a Refusal that DecodeSetup turns into an error text, so a caller
 * gets a whole set-up or none.
 */
#include "engine/input/DeviceSetup.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/prefs/PreferenceStore.h"

namespace engine::input {

namespace {

using Json = nlohmann::json;

// Ends closer than this to each other mean the axis was never moved during calibration.
constexpr float kMinTravel = 0.05f;
// A side of the centre shorter than this means the axis rests at an end.
constexpr float kMinSide = 0.02f;

// Indexed by Channel, so the order must follow the enum. The names are also the JSON keys: after a
// rename, stored set-ups would be refused as missing that channel.
constexpr const char* kChannelNames[kChannelCount] = {"throttle", "yaw", "pitch", "roll"};

struct Refusal {
    std::string text;
};

// Checks the range on the double before narrowing it to float. `at` is the path of the enclosing
// object, such as "/axes/2", and only serves the message.
float Number(const Json& object, const char* key, const std::string& at) {
    auto it = object.find(key);
    if (it == object.end()) throw Refusal{at + ": \"" + key + "\" is missing"};
    if (!it->is_number()) throw Refusal{at + "/" + key + ": not a number"};
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < -1 || v > 1) throw Refusal{at + "/" + key + ": must lie within -1..1"};
    return static_cast<float>(v);
}

DeviceSetup Decode(const Json& j) {
    if (!j.is_object()) throw Refusal{": not an object"};
    DeviceSetup s;
    auto axes = j.find("axes");
    if (axes == j.end() || !axes->is_array()) throw Refusal{"/axes: not a list"};
    if (axes->size() > DeviceSetup::kMaxAxes)
        throw Refusal{"/axes: more than " + std::to_string(DeviceSetup::kMaxAxes) + " axes"};
    for (size_t i = 0; i < axes->size(); ++i) {
        const std::string at = "/axes/" + std::to_string(i);
        const Json& a = (*axes)[i];
        if (!a.is_object()) throw Refusal{at + ": not an object"};
        AxisCalibration c{Number(a, "low", at), Number(a, "centre", at), Number(a, "high", at)};
        if (c.low > c.high) throw Refusal{at + ": low lies above high"};
        // An end may equal the centre; CalibratedAxis has a separate formula for that case.
        if (c.centre < c.low || c.centre > c.high)
            throw Refusal{at + "/centre: the centre must lie between low and high"};
        s.axes.push_back(c);
    }
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const std::string at = std::string("/") + kChannelNames[ch];
        auto it = j.find(kChannelNames[ch]);
        if (it == j.end() || !it->is_object()) throw Refusal{at + ": missing"};
        auto axis = it->find("axis");
        if (axis == it->end() || !axis->is_number_integer()) throw Refusal{at + "/axis: not a whole number"};
        const long long index = axis->get<long long>();
        // Compared while still a long long, so a huge number is refused before the cast to int
        // could cut it down. The index may lie past the end of the axes list, which ReadChannels
        // allows for.
        if (index < 0 || index >= DeviceSetup::kMaxAxes)
            throw Refusal{at + "/axis: must lie within 0.." + std::to_string(DeviceSetup::kMaxAxes - 1)};
        auto invert = it->find("invert");
        if (invert == it->end() || !invert->is_boolean()) throw Refusal{at + "/invert: not true or false"};
        s.channels[ch] = {static_cast<int>(index), invert->get<bool>()};
    }
    auto band = j.find("deadBand");
    if (band == j.end() || !band->is_number()) throw Refusal{"/deadBand: not a number"};
    const double b = band->get<double>();
    if (!std::isfinite(b) || b < 0 || b > DeviceSetup::kMaxDeadBand)
        throw Refusal{"/deadBand: must lie within 0..0.5"};
    s.deadBand = static_cast<float>(b);
    return s;
}

}  // namespace

const char* ChannelName(Channel channel) {
    return kChannelNames[static_cast<int>(channel)];
}

DeviceSetup DefaultSetup(int axisCount, float deadBand) {
    DeviceSetup s;
    s.Of(Channel::Yaw) = {0, false};
    s.Of(Channel::Throttle) = {1, true};
    s.Of(Channel::Roll) = {2, false};
    s.Of(Channel::Pitch) = {3, true};
    s.axes.assign(static_cast<size_t>(std::clamp(axisCount, 0, DeviceSetup::kMaxAxes)), AxisCalibration{});
    s.deadBand = std::clamp(deadBand, 0.0f, DeviceSetup::kMaxDeadBand);
    return s;
}

float CalibratedAxis(float raw, const AxisCalibration& c, float deadBand) {
    // This also keeps the divisions below away from a zero span.
    if (c.high - c.low < kMinTravel) return 0;
    float v;
    // With the centre at an end, one side would divide by almost nothing, so the whole travel is
    // used: low -1, centre -1, high 1 and raw 0 give 2 * 1 / 2 - 1 = 0. Otherwise each side has
    // its own scale: low -0.8, centre 0.2, high 1 and raw 0.6 give 0.4 / 0.8 = 0.5.
    if (c.centre - c.low < kMinSide || c.high - c.centre < kMinSide)
        v = 2 * (raw - c.low) / (c.high - c.low) - 1;
    else
        v = raw >= c.centre ? (raw - c.centre) / (c.high - c.centre) : (raw - c.centre) / (c.centre - c.low);
    // A reading beyond the calibrated ends is held at full deflection.
    v = std::clamp(v, -1.0f, 1.0f);
    const float band = std::clamp(deadBand, 0.0f, DeviceSetup::kMaxDeadBand);
    const float size = std::fabs(v);
    if (size <= band) return 0;
    // Stretches what lies outside the band over the full range: band 0.2 and v -0.6 give 0.4 / 0.8
    // = 0.5, returned as -0.5, and full travel still gives 1. The band is at most 0.5, so the
    // divisor cannot reach zero.
    return std::copysign((size - band) / (1 - band), v);
}

std::array<float, kChannelCount> ReadChannels(const DeviceSetup& setup, const std::vector<float>& raw) {
    std::array<float, kChannelCount> out{};
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const ChannelMapping& m = setup.channels[ch];
        // The channel keeps the 0 that `out` was initialised with.
        if (m.axis < 0 || m.axis >= static_cast<int>(raw.size())) continue;
        const AxisCalibration c =
            m.axis < static_cast<int>(setup.axes.size()) ? setup.axes[m.axis] : AxisCalibration{};
        const float v = CalibratedAxis(raw[m.axis], c, setup.deadBand);
        // Turned over after calibration, so low, centre and high stay in the device's raw units.
        out[ch] = m.invert ? -v : v;
    }
    return out;
}

std::string EncodeSetup(const DeviceSetup& setup) {
    Json j = Json::object();
    Json axes = Json::array();
    for (const AxisCalibration& c : setup.axes)
        axes.push_back({{"low", c.low}, {"centre", c.centre}, {"high", c.high}});
    j["axes"] = std::move(axes);
    for (int ch = 0; ch < kChannelCount; ++ch)
        j[kChannelNames[ch]] = {{"axis", setup.channels[ch].axis}, {"invert", setup.channels[ch].invert}};
    j["deadBand"] = setup.deadBand;
    return j.dump();
}

std::optional<DeviceSetup> DecodeSetup(const std::string& text, std::string& error) {
    error.clear();
    // The last argument makes the parser return a discarded value instead of throwing.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not readable as JSON";
        return std::nullopt;
    }
    try {
        return Decode(j);
    } catch (const Refusal& r) {
        error = r.text;
        return std::nullopt;
    }
}

std::string SetupKey(const std::string& deviceName) {
    return "DeviceSetup:" + deviceName;
}

std::optional<DeviceSetup> LoadSetup(const PreferenceStore& store, const std::string& deviceName,
                                     std::string& error) {
    error.clear();
    const std::string key = SetupKey(deviceName);
    // `error` stays empty here, which is how a caller tells a device with nothing stored from one
    // whose stored value is unusable.
    if (!store.HasKey(key)) return std::nullopt;
    if (store.TypeOf(key) != PreferenceStore::Type::String) {
        error = "the stored set-up \"" + key + "\" is not a text";
        return std::nullopt;
    }
    std::string why;
    auto setup = DecodeSetup(store.GetString(key), why);
    if (!setup) error = "the stored set-up \"" + key + "\" is unusable (" + why + ")";
    return setup;
}

void SaveSetup(PreferenceStore& store, const std::string& deviceName, const DeviceSetup& setup) {
    store.SetString(SetupKey(deviceName), EncodeSetup(setup));
}

}  // namespace engine::input
