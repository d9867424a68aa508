/*
 * Records the frame lengths and input of each loaded scene along with its starting state, and
 * feeds them back for a replay. BeforeSceneActivation either begins a new recording or, when
 * pending_ names the scene, moves it to playing_ and sets up the replay. OnFrameInput fills the
 * recording, and Save writes it out if a flight was reported. StartPlayback swaps the settings and
 * requests the scene; NextFrameTime then hands out the recorded lengths. The code relies on
 * OnSceneUnloading for the old scene running before BeforeSceneActivation for the next, while
 * pending_ is still set.
 */
#include "engine/input/FlightRecorder.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace fs = std::filesystem;

namespace engine::input {

namespace {

// The cast to unsigned char matters because std::tolower is undefined for negative char values.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string UtcText(std::time_t t, const char* format) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// A scene name as part of a file name: letters and digits, the rest as '-'.
std::string FileNamePart(const std::string& scene) {
    // Works byte by byte and keeps at most 40 characters: "Canyon Run 2" becomes "canyon-run-2".
    std::string out;
    for (unsigned char c : scene)
        out += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '-';
    return out.empty() ? "scene" : out.substr(0, 40);
}

// A reference is only meaningful inside the scene it was written in; carried values keep plain data.
bool HoldsReference(const Json& v) {
    if (v.is_object()) return v.contains("ref") || v.contains("$ptr");
    // One reference in a list marks the whole list, so CaptureCarried leaves that field out rather
    // than store part of it.
    if (v.is_array()) return std::any_of(v.begin(), v.end(), [](const Json& e) { return HoldsReference(e); });
    return false;
}

}  // namespace

FlightRecorder::FlightRecorder(Runtime& runtime, InputSystem& input, PreferenceStore* prefs,
                               std::string dataDir)
    : runtime_(runtime), input_(input), prefs_(prefs), dataDir_(std::move(dataDir)) {
    // The observer captures `this`, so the destructor has to take it off again, and the input
    // system must outlive the recorder.
    input_.SetFrameInputObserver([this](const std::vector<TimelineEntry>& e) { OnFrameInput(e); });
    // A playback that never finished (the game was killed) left the player's settings aside.
    std::error_code ec;
    // The file exists only between StartPlayback writing it and RestorePlayerSettings removing it,
    // so finding it here means the settings were not put back. If it cannot be read it stays on
    // disk and the store is left alone.
    if (prefs_ && !dataDir_.empty() && fs::exists(AsidePath(), ec)) {
        std::vector<ContentError> errors;
        Json aside;
        if (ReadJsonFile(AsidePath(), AsidePath(), aside, errors) && aside.is_object()) {
            playerSettings_ = aside;
            RestorePlayerSettings();
            log::Info("put back the player's settings that a replay had set aside");
        } else {
            for (auto& e : errors)
                log::Warning(e.Text());
        }
    }
}

FlightRecorder::~FlightRecorder() {
    input_.SetFrameInputObserver(nullptr);
    if (recording_ && flying_) Save();
    RestorePlayerSettings();
}

FlightRecorder* FlightRecorder::Of(Runtime& runtime) {
    return runtime.GetSystem<FlightRecorder>();
}

// Matches a word anywhere in the key, ignoring case, so "AuthToken" is caught by "token". Both
// CaptureSettings and ApplySettings ask this, so a private key is not written to a recording or
// the aside file, and a replay neither deletes nor overwrites it.
bool FlightRecorder::IsPrivateSetting(const std::string& key) {
    static const char* words[] = {"password", "token",    "session", "secret", "ticket",
                                  "email",    "username", "account", "login"};
    std::string k = Lower(key);
    return std::any_of(std::begin(words), std::end(words),
                       [&k](const char* w) { return k.find(w) != std::string::npos; });
}

std::string FlightRecorder::FolderPath() const {
    return (fs::path(dataDir_) / kFolder).string();
}

// The leading dot makes RecordingFiles pass over this file, so it is not offered as a recording
// and Prune cannot delete it.
std::string FlightRecorder::AsidePath() const {
    return (fs::path(dataDir_) / kFolder / ".player-settings.json").string();
}

// ---- recording ----

void FlightRecorder::BeforeSceneActivation(Scene& next) {
    // Any flight worth keeping was saved by OnSceneUnloading; what is left here belongs to the
    // previous scene.
    recording_.reset();
    flying_ = false;
    if (pending_ && next.Name() == pending_->scene) {
        playing_ = std::move(pending_);
        pending_.reset();
        playedFrames_ = 0;
        playRun_ = 0;
        playInRun_ = 0;
        GlobalRandom().LoadState(playing_->randomState);
        runtime_.RestoreClock(playing_->clock);
        // What the carried objects hold now (a debrief's unclaimed results) comes back after the replay.
        if (!playerCarried_) playerCarried_ = CaptureCarried(next);
        ApplyCarried(next, playing_->carried);
        input_.ReleaseAll();
        // The timeline counts the unscaled clock, which runs on: the recorded times move along with it.
        InputTimeline timeline = playing_->input;
        // Taken after RestoreClock, since it needs the clock the replay will run on. If the
        // recorded scene began at 12 s and the replay begins at 50 s, the shift is 38 s and input
        // recorded at 15.5 s plays at 53.5 s.
        double shift = runtime_.time.unscaledTime - playing_->clock.unscaledTime;
        for (TimelineEntry& e : timeline.entries)
            e.time += shift;
        input_.SetTimeline(std::move(timeline));
        input_.SetLiveInputBlocked(true);
        log::Info("playing the flight recorded in \"" + playing_->scene + "\" at " + playing_->recordedAt);
        return;
    }
    playing_.reset();
    input_.SetLiveInputBlocked(false);
    if (runtime_.LoadedSceneFingerprint().empty()) return;  // a scene built in code cannot be replayed
    // The random state, clock and carried values are taken at the same point of the load at which
    // a replay sets them. Moving one side without the other would let the two runs drift apart.
    recording_ = std::make_unique<FlightRecording>();
    recording_->scene = next.Name();
    recording_->fingerprint = runtime_.LoadedSceneFingerprint();
    recording_->recordedAt = UtcText(std::time(nullptr), "%Y-%m-%d %H:%M:%S UTC");
    recording_->randomState = GlobalRandom().SaveState();
    recording_->clock = runtime_.Clock();
    recording_->settings = CaptureSettings();
    recording_->carried = CaptureCarried(next);
    recording_->input.file = "recording";
}

void FlightRecorder::OnFrameInput(const std::vector<TimelineEntry>& entries) {
    // During a replay there is no recording, so a replay is not recorded again.
    if (!recording_) return;
    recording_->AddFrame(runtime_.time.unscaledDeltaTime);
    recording_->input.entries.insert(recording_->input.entries.end(), entries.begin(), entries.end());
    // Moves on with each frame, so it holds the time of the last one recorded.
    recording_->end = runtime_.time.unscaledTime;
}

void FlightRecorder::FlightStarted() {
    if (!recording_ || flying_) return;
    flying_ = true;
    // Only marks the time; the frames since the scene load are already in the recording and a
    // replay needs them.
    recording_->takeOff = runtime_.time.unscaledTime;
}

void FlightRecorder::FlightEnded() {
    if (!recording_ || !flying_) return;
    Save();
    // The rest of the scene is not part of this flight; a later take-off starts a new recording from the
    // same scene load, so it keeps everything up to then.
    flying_ = false;
}

void FlightRecorder::OnSceneUnloading(Scene& scene) {
    if (recording_ && flying_) Save();
    recording_.reset();
    flying_ = false;
    // A replay started from the scene going away brings its own settings; the player's stay aside.
    if (playing_ && !pending_) {
        RestorePlayerSettings();
        // Written to the roots still in the scene that is going away. When another replay is
        // pending this is skipped, and playerCarried_ keeps the values from before the first
        // replay.
        if (playerCarried_) ApplyCarried(scene, *playerCarried_);
        playerCarried_.reset();
    }
}

void FlightRecorder::EndFrame() {
    // The blocked check makes this happen once. The player gets the controls back, but playing_
    // and the recorded settings stay until the scene goes.
    if (playing_ && input_.LiveInputBlocked() && PlaybackFinished()) {
        input_.SetLiveInputBlocked(false);
        log::Info("the recorded flight is over");
    }
}

void FlightRecorder::Save() {
    if (dataDir_.empty() || !recording_) return;
    // A copy, because recording_ goes on collecting frames for a possible later flight in the same
    // scene.
    FlightRecording copy = *recording_;
    // The end comes from the last recorded frame, which can lie before a take-off reported after
    // it.
    if (copy.end < copy.takeOff) copy.end = copy.takeOff;
    std::string stamp = UtcText(std::time(nullptr), "%Y%m%d-%H%M%S");
    std::string base = (fs::path(FolderPath()) / (stamp + "-" + FileNamePart(copy.scene))).string();
    std::string path = base + ".json";
    std::error_code ec;
    // A second flight of the same scene saved within one second gets "-2", the next "-3", so no
    // file is overwritten.
    for (int n = 2; fs::exists(path, ec); ++n)
        path = base + "-" + std::to_string(n) + ".json";
    std::string error;
    if (!SaveRecording(copy, path, error)) {
        log::Warning("the flight was not recorded: " + error);
        return;
    }
    log::Info("flight recorded in " + path);
    Prune();
}

std::vector<std::string> FlightRecorder::RecordingFiles() const {
    std::vector<std::string> files;
    if (dataDir_.empty()) return files;
    std::error_code ec;
    // With the error code given, a folder that does not exist yet yields an empty list instead of
    // an exception.
    for (auto& f : fs::directory_iterator(FolderPath(), ec))
        if (f.is_regular_file(ec) && f.path().extension() == ".json" &&
            f.path().filename().string()[0] != '.')
            files.push_back(f.path().string());
    // Names start with the UTC time and a same-second counter, so the name order is the age order...
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        std::error_code e1, e2;
        auto ta = fs::last_write_time(a, e1), tb = fs::last_write_time(b, e2);
        if (!e1 && !e2 && ta != tb) return ta < tb;  // ... unless the clock was set back
        return a < b;
    });
    return files;
}

bool FlightRecorder::HasRecordings() const {
    return !RecordingFiles().empty();
}

void FlightRecorder::Prune() {
    auto files = RecordingFiles();
    std::error_code ec;
    // Written as an addition because size() - kRecordingsKept would wrap around with fewer than 20
    // files. With 23 files, i runs over 0, 1 and 2, which are the three oldest.
    for (size_t i = 0; i + kRecordingsKept < files.size(); ++i)
        fs::remove(files[i], ec);
}

// Each value is wrapped in an object whose one key names its type, such as {"int": 3}, and
// ApplySettings picks the setter from that key.
Json FlightRecorder::CaptureSettings() const {
    Json out = Json::object();
    if (!prefs_) return out;
    for (const std::string& key : prefs_->Keys()) {
        if (IsPrivateSetting(key)) continue;
        switch (*prefs_->TypeOf(key)) {
            case PreferenceStore::Type::Int:
                out[key] = {{"int", prefs_->GetInt(key)}};
                break;
            case PreferenceStore::Type::Float:
                out[key] = {{"float", prefs_->GetFloat(key)}};
                break;
            case PreferenceStore::Type::String:
                out[key] = {{"text", prefs_->GetString(key)}};
                break;
        }
    }
    return out;
}

// Nested as root name, then component type name, then field name; ApplyCarried looks values up by
// the same names. Only roots kept across scenes are taken, since the others come fresh from the
// scene itself.
Json FlightRecorder::CaptureCarried(Scene& scene) const {
    Json out = Json::object();
    for (const auto& root : scene.Roots()) {
        if (!scene.IsKeptAcrossScenes(root.get())) continue;
        Json components = Json::object();
        SaveContext ctx;
        ctx.root = root.get();
        for (const auto& c : root->Components()) {
            Json fields = c->Type().WriteFields(c.get(), ctx);
            Json plain = Json::object();
            for (auto& [name, value] : fields.items())
                if (!HoldsReference(value)) plain[name] = value;
            components[c->Type().name] = std::move(plain);
        }
        out[root->Name()] = std::move(components);
    }
    return out;
}

void FlightRecorder::ApplyCarried(Scene& scene, const Json& carried) {
    // Every root of that name: the carried one and the scene's own copy, which may be the one that stays.
    for (const auto& root : scene.Roots()) {
        if (!carried.contains(root->Name())) continue;
        const Json& components = carried[root->Name()];
        for (const auto& c : root->Components()) {
            if (!components.contains(c->Type().name)) continue;
            LoadContext ctx;
            ctx.file = "recording";
            ctx.root = root.get();
            ctx.scene = &scene;
            c->Type().ReadFields(c.get(), components[c->Type().name], ctx, "/carried/" + root->Name());
            // A field that cannot be read is logged and the replay carries on.
            for (auto& e : ctx.errors)
                log::Warning("replay: " + e.Text());
        }
    }
}

// ---- settings ----

void FlightRecorder::ApplySettings(const Json& settings) {
    if (!prefs_) return;
    // Keys unknown to the recording are deleted so that the replay does not see them. If the
    // player has "volume" and "invert" and the recording only "volume", "invert" goes now and
    // comes back from the aside copy in RestorePlayerSettings.
    for (const std::string& key : prefs_->Keys())
        if (!IsPrivateSetting(key) && !settings.contains(key)) prefs_->DeleteKey(key);
    for (auto& [key, v] : settings.items()) {
        if (IsPrivateSetting(key)) continue;
        if (v.contains("int"))
            prefs_->SetInt(key, v["int"].get<int32_t>());
        else if (v.contains("float"))
            prefs_->SetFloat(key, v["float"].get<float>());
        else if (v.contains("text"))
            prefs_->SetString(key, v["text"].get<std::string>());
    }
}

void FlightRecorder::RestorePlayerSettings() {
    // Empty when nothing is set aside, so the destructor, a scene unload and a failed start can
    // each call this without checking first.
    if (!playerSettings_) return;
    ApplySettings(*playerSettings_);
    playerSettings_.reset();
    // Until the flush succeeds the aside file may be the only copy on disk, so it is removed only
    // afterwards; otherwise the next start tries again.
    if (prefs_ && prefs_->Flush() && !dataDir_.empty()) {
        std::error_code ec;
        fs::remove(AsidePath(), ec);
    }
}

// ---- playback ----

bool FlightRecorder::StartPlayback(const FlightRecording& recording, std::string& error) {
    // This and the fingerprint check come before the first change, so a refused recording leaves
    // settings and scene as they were.
    if (!runtime_.Content().HasScene(recording.scene)) {
        error = "this recording is of the scene \"" + recording.scene +
                "\", which the game no longer has; it cannot be played";
        return false;
    }
    std::vector<ContentError> errors;
    std::string now = runtime_.CurrentSceneFingerprint(recording.scene, errors);
    if (now != recording.fingerprint) {
        error = "this recording no longer matches the game: the scene \"" + recording.scene +
                "\" has changed since it was recorded, so playing it would show another flight";
        return false;
    }
    // If a replay is started from within another, the store already holds recorded settings.
    // Capturing again would replace the player's own with those.
    if (prefs_ && !playerSettings_) {
        // The player's settings go to disk before anything replaces them, so a crash cannot lose them.
        Json aside = CaptureSettings();
        std::error_code ec;
        fs::create_directories(FolderPath(), ec);
        std::ofstream out(AsidePath(), std::ios::trunc);
        out << aside.dump() << "\n";
        // Flushed before the test so that a write error shows in the stream's state, not later
        // when it closes.
        out.flush();
        if (!out) {
            error = "the player's settings could not be set aside in " + AsidePath() + ", so nothing plays";
            return false;
        }
        playerSettings_ = std::move(aside);
    }
    ApplySettings(recording.settings);
    if (prefs_) prefs_->Flush();
    // Set before the load because LoadSceneNow may activate the scene at once, and
    // BeforeSceneActivation looks for it then.
    pending_ = recording;
    bool ok = runtime_.LoadSceneNow(recording.scene);
    if (!ok) {
        pending_.reset();
        RestorePlayerSettings();
        error = "the scene \"" + recording.scene + "\" did not load";
    }
    return ok;
}

bool FlightRecorder::ReplayLastFlight(std::string& error) {
    auto files = RecordingFiles();
    if (files.empty()) {
        error = "there is no recorded flight yet";
        return false;
    }
    std::vector<ContentError> errors;
    // RecordingFiles sorts oldest first, so the last one is the newest.
    auto recording = LoadRecording(files.back(), errors);
    if (!recording) {
        error = errors.empty() ? "the recording cannot be read" : errors.front().Text();
        return false;
    }
    return StartPlayback(*recording, error);
}

// Each call uses up one recorded frame, so it must be called once per frame. Equal lengths are
// stored as runs: with 3 frames of 0.016 s and 1 of 0.02 s, the first three calls give 0.016, the
// fourth moves to the next run and gives 0.02, and the fifth gives nothing. While another replay
// waits for its scene, no frames are used up.
std::optional<float> FlightRecorder::NextFrameTime() {
    if (!playing_ || pending_) return std::nullopt;
    while (playRun_ < playing_->frames.size() && playInRun_ >= playing_->frames[playRun_].count) {
        ++playRun_;
        playInRun_ = 0;
    }
    if (playRun_ >= playing_->frames.size()) return std::nullopt;
    ++playInRun_;
    // Counted when the length is handed out, so EndFrame of the last recorded frame already finds
    // the playback finished.
    ++playedFrames_;
    return playing_->frames[playRun_].seconds;
}

bool FlightRecorder::PlaybackFinished() const {
    return playing_ && playedFrames_ >= playing_->FrameCount();
}

}  // namespace engine::input
