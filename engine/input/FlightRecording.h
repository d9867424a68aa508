// A flight recording: everything needed to play a flight again and land on the same state. A flight is
// recorded from the load of the scene it took off in, since only a run from the scene's start repeats:
// the scene, a fingerprint of its data, the random source's state, the clock and the physics phase at
// the start, the flight settings, the values of the objects carried over from the previous scene, every
// frame's length and the input timeline (times on the unscaled clock, as the game counted them).
//
// File (JSON): {"recording": 1, "scene": "Training Range", "fingerprint": "16 hex digits",
//   "recordedAt": "2026-12-24 18:57:39 UTC", "random": "state", "clock": {"time", "unscaledTime",
//   "frameCount", "physicsAccumulator", "physicsSteps"}, "settings": {"Sensitivity": {"float": 1.5}, ...},
//   "carried": {"object name": {"Component": {fields}}}, "frames": "600*0.016666668 0.0171 ...",
//   "takeOff": seconds, "end": seconds, "events": [timeline events]}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputTimeline.h"
#include "engine/scene/Runtime.h"

namespace engine::input {

struct FrameRun {
    uint32_t count = 0;
    float seconds = 0;
};

struct FlightRecording {
    static constexpr int kVersion = 1;

    std::string scene;
    std::string fingerprint;
    std::string recordedAt;
    std::string randomState;
    ClockState clock;
    Json settings = Json::object();  // key -> {"int": n} | {"float": x} | {"text": "..."}
    Json carried = Json::object();   // kept object name -> component type -> field values
    std::vector<FrameRun> frames;
    double takeOff = 0;  // unscaled clock at take-off
    double end = 0;      // unscaled clock at the flight's end
    InputTimeline input;

    // Appends one frame's length, extending the last run when it repeats.
    void AddFrame(float seconds);
    uint64_t FrameCount() const;
};

Json RecordingJson(const FlightRecording& recording);
// Reads a recording; on any fault returns nothing and fills `errors` (file, JSON pointer, sentence).
std::optional<FlightRecording> ParseRecordingText(std::string_view text, const std::string& file,
                                                  std::vector<ContentError>& errors);
std::optional<FlightRecording> LoadRecording(const std::string& path, std::vector<ContentError>& errors);
// Writes the file whole or not at all (a temporary file renamed over it). False with `error` set.
bool SaveRecording(const FlightRecording& recording, const std::string& path, std::string& error);

}  // namespace engine::input
