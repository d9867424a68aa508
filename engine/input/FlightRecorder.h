// Records every flight and plays recordings back.
//
// Recording: each scene the game loads is recorded from its load (the only point a run can be repeated
// from); when the game reports a take-off the recording counts as a flight, and when it reports the
// flight's end (or the scene unloads, or the game exits, with a flight under way) the recording is saved
// in the data directory's "recordings" folder, of which the newest kRecordingsKept files stay.
//
// Playback: the recording's settings replace the player's in the preference store for as long as the
// scene plays (the player's own are written aside first and put back when the scene unloads, at exit, or
// at the next start after a crash); the scene loads, the random source, game clock, physics phase and
// carried objects are set as the recording found them, live input is blocked, and every frame runs for
// the recorded length with the recorded input.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/FlightRecording.h"
#include "engine/scene/Runtime.h"

namespace engine {
class PreferenceStore;
}

namespace engine::input {

class InputSystem;

class FlightRecorder : public System {
public:
    static constexpr int kRecordingsKept = 20;
    static constexpr const char* kFolder = "recordings";

    // `dataDir` empty: nothing is saved (a run without a data directory). `prefs` may be null.
    FlightRecorder(Runtime& runtime, InputSystem& input, PreferenceStore* prefs, std::string dataDir);
    ~FlightRecorder() override;

    static FlightRecorder* Of(Runtime& runtime);

    // ---- what game code reports ----
    void FlightStarted();
    void FlightEnded();

    // ---- playback ----
    // Checks the recording against the content; on a mismatch returns false with a sentence for the
    // player in `error` and changes nothing. Otherwise the recording's scene loads (at once outside a
    // frame, else at the end of this one) and plays.
    bool StartPlayback(const FlightRecording& recording, std::string& error);
    // Plays the newest saved recording.
    bool ReplayLastFlight(std::string& error);
    bool HasRecordings() const;
    // The length of the next frame while a recording plays; nothing otherwise.
    std::optional<float> NextFrameTime();
    bool Playing() const { return playing_.has_value(); }
    // True once every recorded frame of the playing recording has run.
    bool PlaybackFinished() const;
    // The recordings in the folder, oldest first.
    std::vector<std::string> RecordingFiles() const;

    // Which preference keys a recording leaves out: account and session secrets and who the player is.
    static bool IsPrivateSetting(const std::string& key);

    // System
    void BeforeSceneActivation(Scene& next) override;
    void OnSceneUnloading(Scene& scene) override;
    void EndFrame() override;

private:
    void OnFrameInput(const std::vector<TimelineEntry>& entries);
    void Save();
    void Prune();
    Json CaptureSettings() const;
    Json CaptureCarried(Scene& scene) const;
    void ApplyCarried(Scene& scene, const Json& carried);
    void ApplySettings(const Json& settings);
    void RestorePlayerSettings();
    std::string FolderPath() const;
    std::string AsidePath() const;

    Runtime& runtime_;
    InputSystem& input_;
    PreferenceStore* prefs_;
    std::string dataDir_;
    // The recording under way (none before the first scene and during playback).
    std::unique_ptr<FlightRecording> recording_;
    bool flying_ = false;
    // The recording playing and how far it has got; the one that waits for its scene to load.
    std::optional<FlightRecording> playing_, pending_;
    uint64_t playedFrames_ = 0;
    size_t playRun_ = 0;
    uint32_t playInRun_ = 0;
    // The player's own settings, while a recording's replace them.
    std::optional<Json> playerSettings_;
    // The carried objects' values from before the replay, put back when it is over.
    std::optional<Json> playerCarried_;
};

}  // namespace engine::input
