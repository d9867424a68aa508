// The recording file format, the timeline writer it uses, and the recorder's keeping, settings and
// frame-exact playback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/input/FlightRecorder.h"
#include "engine/input/FlightRecording.h"
#include "engine/input/KeyNames.h"
#include "engine/input/Module.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/BasicComponents.h"
#include "engine/scene/SceneObject.h"

using namespace engine;
using namespace engine::input;
namespace fs = std::filesystem;

namespace {

// The process id keeps test runs going on at the same time apart. Anything already under the path
// is deleted first, so calling this again with the same name in one process empties the earlier
// directory.
fs::path FreshDir(const std::string& name) {
    fs::path d =
        fs::temp_directory_path() / ("strikefeed-recording-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

}  // namespace

// Each event is parsed and written back, and the result must equal the text it came from. The
// samples therefore have to use the form the writer chooses: mouse buttons, for example, are
// numbers here although the parser also takes a name such as "right".
TEST(TimelineWriter, EveryEventKindReadsBackAsWritten) {
    const char* events[] = {
        R"({"time": 0.5, "keyDown": "W"})",
        R"({"time": 0.5, "keyUp": "Left Shift"})",
        R"({"time": 1.0, "keyTap": "Space"})",
        R"({"time": 1.0, "mouseMove": [10.5, 20.0]})",
        R"({"time": 1.0, "mouseMove": {"position": [10.0, 20.0], "delta": [-3.0, 4.0]}})",
        R"({"time": 1.0, "mouseDelta": [2.0, -1.0]})",
        R"({"time": 1.0, "mouseDown": 1})",
        R"({"time": 1.0, "mouseUp": {"button": 0, "position": [5.0, 6.0]}})",
        R"({"time": 1.0, "scroll": [0.0, 1.0]})",
        R"({"time": 1.0, "touchDown": {"id": 7, "position": [1.0, 2.0]}})",
        R"({"time": 1.0, "touchMove": {"id": 7, "position": [3.0, 4.0]}})",
        R"({"time": 1.0, "touchUp": {"id": 7}})",
        R"({"time": 1.0, "touchCancel": {"id": 8}})",
        R"({"time": 1.0, "tap": [100.0, 200.0]})",
        R"({"time": 1.0, "tapWidget": "/Canvas/Menu/Play"})",
        R"({"time": 1.0, "stick": {"index": 1, "value": [0.25, -1.0]}})",
        R"({"time": 1.0, "joystick": {"path": "/Canvas/Left Stick", "value": [0.5, 0.5]}})",
        R"({"time": 1.0, "joystick": {"path": "/Canvas/Left Stick", "value": null}})",
        R"({"time": 1.0, "controllerDown": "a"})",
        R"({"time": 1.0, "controllerUp": "start"})",
        R"({"time": 1.0, "text": "Hawk 1"})",
        R"({"time": 1.0, "screenSize": [1280.0, 720.0]})",
        R"({"time": 2.0, "quit": true})",
    };
    for (const char* text : events) {
        Json event = Json::parse(text);
        std::vector<ContentError> errors;
        // Each event gets a timeline of its own, so a failure names the sample that caused it.
        auto timeline = ParseTimeline(Json{{"events", Json::array({event})}}, "t.json", errors);
        ASSERT_TRUE(timeline) << text << ": " << (errors.empty() ? "" : errors[0].Text());
        // Even a tap, which stands for a press and a release, stays one entry; a parser that split
        // it could not give the original back.
        ASSERT_EQ(timeline->entries.size(), 1u);
        // The comparison is between parsed values, so spacing in the samples does not matter.
        EXPECT_EQ(TimelineEntryJson(timeline->entries[0]), event) << text;
    }
}

// A reported delta is stored as given and not worked out from positions, so (-3, 4) must survive
// beside the position (10, 20).
TEST(TimelineWriter, TheLongFormsKeepWhatThePointerReported) {
    std::vector<ContentError> errors;
    auto t = ParseTimeline(Json::parse(R"({"events": [
        {"time": 0, "mouseMove": {"position": [10, 20], "delta": [-3, 4]}},
        {"time": 0, "mouseDown": {"button": "right", "position": [5, 6]}}]})"),
                           "t.json", errors);
    ASSERT_TRUE(t);
    const InputEvent& move = t->entries[0].event;
    EXPECT_TRUE(move.hasPosition);
    EXPECT_EQ(move.position, Vec2(10, 20));
    EXPECT_EQ(move.delta, Vec2(-3, 4));
    const InputEvent& down = t->entries[1].event;
    // The name "right" is turned into button number 1.
    EXPECT_EQ(down.button, 1);
    EXPECT_TRUE(down.hasPosition);
    EXPECT_EQ(down.position, Vec2(5, 6));

    // The parser adds to this list, so it is emptied to make the count below cover the next parse
    // alone.
    errors.clear();
    // The long form of a mouse move needs its delta as well as its position. The events are given
    // here as a bare array, without the "events" key, so the pointer starts at /0 and not at
    // /events/0.
    EXPECT_FALSE(
        ParseTimeline(Json::parse(R"([{"time": 0, "mouseMove": {"position": [1, 2]}}])"), "t.json", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].pointer, "/0/mouseMove");
}

namespace {

// A small recording with something in every part the tests compare. DamageIsReportedWhereItIs
// breaks one thing at a time in it, so it has to be valid as it stands.
FlightRecording SampleRecording() {
    FlightRecording r;
    r.scene = "Range";
    r.fingerprint = "0123456789abcdef";
    r.recordedAt = "2026-12-24 18:00:00 UTC";
    // Taken from the real generator because the reader checks this text: "1 2 3" is refused as not
    // being a generator's state.
    r.randomState = GlobalRandom().SaveState();
    r.clock = {12.5, 13.25, 700, 0.0125, 600};
    // Each value is held under the name of its type, since a bare 1.5 would not say which kind of
    // preference to write back.
    r.settings = {
        {"Sensitivity", {{"float", 1.5}}}, {"FlightMode", {{"int", 2}}}, {"Callsign", {{"text", "Hawk"}}}};
    // The levels are object name, component name, then field.
    r.carried = {{"Data Carrier", {{"DataCarrier", {{"missionIndex", 2}}}}}};
    // The lengths are picked to be awkward: 1/60 and 1/3 have no short decimal form, 0 is a legal
    // frame, and 0.0171 comes twice with others between, which must stay two runs because only
    // neighbouring equal frames are joined.
    for (float dt : {1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 0.0171f, 1 / 3.0f, 0.0f, 0.0171f})
        r.AddFrame(dt);
    // Take-off must not lie after the end, and the one event at 13.5 falls between them.
    r.takeOff = 13.3;
    r.end = 13.9;
    TimelineEntry e;
    e.time = 13.5;
    e.event.kind = InputEventKind::ControllerStick;
    e.event.stick = 0;
    e.event.value = Vec2(0.1f, -0.7f);
    r.input.entries.push_back(e);
    return r;
}

}  // namespace

TEST(FlightRecordingFile, ReadsBackExactly) {
    FlightRecording r = SampleRecording();
    // Runs of equal frames are one entry: three 1/60 s frames, then four others.
    ASSERT_EQ(r.frames.size(), 5u);
    EXPECT_EQ(r.frames[0].count, 3u);
    EXPECT_EQ(r.FrameCount(), 7u);

    std::vector<ContentError> errors;
    // Goes through text and not just the Json value, so the digits written for each number are
    // tested as well.
    auto back = ParseRecordingText(RecordingJson(r).dump(), "r.json", errors);
    // The message is built only when the check fails, so errors[0] is not touched while the list
    // is empty.
    ASSERT_TRUE(back) << errors[0].Text();
    EXPECT_EQ(back->scene, r.scene);
    EXPECT_EQ(back->fingerprint, r.fingerprint);
    EXPECT_EQ(back->randomState, r.randomState);
    EXPECT_EQ(back->clock.time, 12.5);
    EXPECT_EQ(back->clock.frameCount, 700u);
    EXPECT_EQ(back->clock.physicsAccumulator, 0.0125);
    EXPECT_EQ(back->clock.physicsSteps, 600u);
    EXPECT_EQ(back->settings, r.settings);
    EXPECT_EQ(back->carried, r.carried);
    ASSERT_EQ(back->frames.size(), r.frames.size());
    for (size_t i = 0; i < r.frames.size(); ++i) {
        // Bit for bit: a frame a hair longer may take one more physics step.
        EXPECT_EQ(back->frames[i].seconds, r.frames[i].seconds) << i;
        EXPECT_EQ(back->frames[i].count, r.frames[i].count) << i;
    }
    EXPECT_EQ(back->takeOff, 13.3);
    EXPECT_EQ(back->end, 13.9);
    ASSERT_EQ(back->input.entries.size(), 1u);
    // 0.1 and -0.7 are not exact as floats, so equality here shows that stick values keep every
    // bit through the file.
    EXPECT_EQ(back->input.entries[0].event.value, Vec2(0.1f, -0.7f));
}

// Every case damages a fresh copy of a valid recording in one place and expects the first error to
// point there.
TEST(FlightRecordingFile, DamageIsReportedWhereItIs) {
    struct Case {
        const char* what;
        std::function<void(Json&)> damage;
        std::string pointer;
        std::string words;
    };
    // A missing key is reported on the object that should hold it, so a lost "scene" has the empty
    // pointer of the whole document, while a wrong value is reported at its own place. Frames are
    // written as count*seconds, or seconds alone for a single frame: "3*0.016 7" is three short
    // frames and one of 7 seconds, over the limit of 1.
    const Case cases[] = {
        {"not a recording", [](Json& j) { j = Json::array(); }, "", "expected a flight recording"},
        {"no version", [](Json& j) { j.erase("recording"); }, "", "not a flight recording"},
        {"newer version", [](Json& j) { j["recording"] = 9; }, "/recording", "version 9"},
        {"no scene", [](Json& j) { j.erase("scene"); }, "", "no \"scene\""},
        {"bad random state", [](Json& j) { j["random"] = "1 2 3"; }, "/random", "not the state"},
        {"negative clock", [](Json& j) { j["clock"]["time"] = -1; }, "/clock/time", "seconds"},
        {"zero-count frame run", [](Json& j) { j["frames"] = "0*0.016"; }, "/frames", "count of frames"},
        {"frame longer than a second", [](Json& j) { j["frames"] = "3*0.016 7"; }, "/frames",
         "0 to 1 second"},
        {"untyped setting", [](Json& j) { j["settings"]["Sensitivity"] = 1.5; }, "/settings/Sensitivity",
         "{\"float\": x}"},
        {"take-off after the end", [](Json& j) { j["takeOff"] = 99.0; }, "/takeOff",
         "after the flight's end"},
        {"bad event", [](Json& j) { j["events"][0]["stick"]["index"] = 4; }, "/events/0/stick", "index"},
        {"unknown key", [](Json& j) { j["extra"] = 1; }, "/extra", "unknown key"},
    };
    for (const Case& c : cases) {
        Json j = RecordingJson(SampleRecording());
        c.damage(j);
        std::vector<ContentError> errors;
        EXPECT_FALSE(ParseRecordingText(j.dump(), "r.json", errors)) << c.what;
        // Stops the test here because errors[0] is read next.
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_EQ(errors[0].file, "r.json") << c.what;
        EXPECT_EQ(errors[0].pointer, c.pointer) << c.what << ": " << errors[0].Text();
        // Only a telling part of the message is required, so its wording can change around it.
        EXPECT_NE(errors[0].message.find(c.words), std::string::npos) << c.what << ": " << errors[0].Text();
    }
    std::vector<ContentError> errors;
    // Text cut off in the middle must also end up as an error in the list, like any other damage.
    EXPECT_FALSE(ParseRecordingText("{\"recording\": 1, ", "r.json", errors));
    EXPECT_FALSE(errors.empty());
}

// A runtime with input, a preference store and the recorder, on a one-object scene.
class RecorderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is named after the running test, so tests do not find each other's
        // recordings.
        dir = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        RegisterSceneComponents(rt.Types());
        rt.Content().AddScene("Range", Json::parse(R"({"scene": "Range", "objects": [{"name": "Floor"}]})"));
        rt.Content().AddScene("Hangar", Json::parse(R"({"scene": "Hangar", "objects": [{"name": "Wall"}]})"));
        input = &InstallInput(rt);
        store = std::make_unique<PreferenceStore>(dir.string());
        // The runtime takes ownership of the recorder below, so a plain pointer is kept for the
        // tests to call it through.
        auto r = std::make_unique<FlightRecorder>(rt, *input, store.get(), dir.string());
        recorder = r.get();
        rt.AddSystem(std::move(r));
    }

    // Loads the range, takes off, presses W on the third frame of uneven lengths, ends the flight.
    void Fly() {
        ASSERT_TRUE(rt.LoadSceneNow("Range"));
        // Recording begins with this call; frames run without it leave no file.
        recorder->FlightStarted();
        // The two equal lengths side by side are stored as one run, so playback also has to count
        // its way through a run.
        const float lengths[] = {0.01f, 0.03f, 0.017f, 0.017f, 0.05f};
        for (int f = 0; f < 5; ++f) {
            // Injected before the frame is run, so that frame index 2 is the one that sees the key
            // go down.
            if (f == 2) {
                InputEvent w;
                w.kind = InputEventKind::KeyDown;
                w.key = KeyFromName("W");
                input->Inject(w);
            }
            rt.Frame(lengths[f]);
        }
        recorder->FlightEnded();
    }

    fs::path dir;
    std::unique_ptr<PreferenceStore> store;  // outlives the runtime, whose recorder writes to it last
    Runtime rt{RuntimeOptions{.headless = true}};
    // This and the recorder below are owned by the runtime's side and become invalid with it.
    InputSystem* input = nullptr;
    FlightRecorder* recorder = nullptr;
};

TEST_F(RecorderFixture, PlaybackGivesTheSameFramesAndTheInputOnTheSameFrame) {
    Fly();
    auto files = recorder->RecordingFiles();
    ASSERT_EQ(files.size(), 1u);
    std::vector<ContentError> errors;
    auto recording = LoadRecording(files[0], errors);
    ASSERT_TRUE(recording);
    // Counts frames and not runs: the five lengths make only four runs.
    EXPECT_EQ(recording->FrameCount(), 5u);

    // Leaves the flight's scene, so that playback has to load it again by itself.
    rt.LoadSceneNow("Hangar");
    rt.Frame(0.4f);  // the clock moves on; playback puts it back
    std::string error;
    ASSERT_TRUE(recorder->StartPlayback(*recording, error)) << error;
    EXPECT_EQ(rt.GetScene().Name(), "Range");
    EXPECT_EQ(rt.time.time, recording->clock.time);
    // The flight added 0.01 + 0.03 + 0.017 + 0.017 + 0.05 = 0.124 seconds and the frame above 0.4.
    // Had playback put this clock back to the flight's start as it does the scaled one, it would
    // be below 0.4.
    EXPECT_GT(rt.time.unscaledTime, 0.4) << "the unscaled clock runs on";
    // Must be the same lengths as in Fly(). They are compared for equality, since a frame that
    // differs slightly could change the number of physics steps.
    const float lengths[] = {0.01f, 0.03f, 0.017f, 0.017f, 0.05f};
    for (int f = 0; f < 5; ++f) {
        // The recorder only supplies the length; the caller has to run the frame with it before
        // asking for the next.
        auto dt = recorder->NextFrameTime();
        ASSERT_TRUE(dt) << f;
        EXPECT_EQ(*dt, lengths[f]) << f;
        rt.Frame(*dt);
        // Nothing is injected in this loop, so the key press can only come from the recording, and
        // it must show on that one frame.
        EXPECT_EQ(input->KeyPressed("W"), f == 2) << f;
    }
    EXPECT_TRUE(recorder->PlaybackFinished());
    // Past the last frame there is no length to give, which is how a caller knows to stop.
    EXPECT_FALSE(recorder->NextFrameTime());
}

TEST_F(RecorderFixture, PlaybackUsesTheRecordedSettingsAndPutsThePlayersBack) {
    store->SetFloat("Sensitivity", 2.0f);
    store->SetString("SessionToken", "secret-token");
    store->SetString("Email", "pilot@example.com");
    Fly();
    auto files = recorder->RecordingFiles();
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files[0]);
    Json file = Json::parse(in);
    // The whole object is compared, so this also proves that the session token and the e-mail
    // address were left out of the file.
    EXPECT_EQ(file["settings"], Json::parse(R"({"Sensitivity": {"float": 2.0}})"));

    // Changes made after the flight, one to a recorded setting and one adding a setting the
    // recording does not have. Playback must undo both for its duration.
    store->SetFloat("Sensitivity", 5.0f);
    store->SetInt("FlightMode", 2);
    std::vector<ContentError> errors;
    auto recording = LoadRecording(files[0], errors);
    std::string error;
    ASSERT_TRUE(recorder->StartPlayback(*recording, error)) << error;
    EXPECT_EQ(store->GetFloat("Sensitivity"), 2.0f);
    // A setting absent at the recorded flight is removed during playback and not left at the
    // player's value, since it could change how the flight goes.
    EXPECT_FALSE(store->HasKey("FlightMode"));
    // Keys that are kept out of recordings are not touched by playback either.
    EXPECT_EQ(store->GetString("SessionToken"), "secret-token");
    // The player's own settings wait on disk until the replay is over.
    EXPECT_TRUE(fs::exists(dir / "recordings" / ".player-settings.json"));

    // Loading another scene ends the replay, and with it the player's own settings return and the
    // file holding them is deleted.
    rt.LoadSceneNow("Hangar");
    EXPECT_EQ(store->GetFloat("Sensitivity"), 5.0f);
    EXPECT_EQ(store->GetInt("FlightMode"), 2);
    EXPECT_FALSE(fs::exists(dir / "recordings" / ".player-settings.json"));
}

TEST_F(RecorderFixture, SettingsSetAsideByAnUnfinishedReplayComeBackAtTheNextStart) {
    fs::create_directories(dir / "recordings");
    // The same typed form as the settings in a recording. The stream is a temporary, so the file
    // is complete and closed at the end of the statement.
    std::ofstream(dir / "recordings" / ".player-settings.json") << R"({"Sensitivity": {"float": 3.0}})";
    store->SetFloat("Sensitivity", 0.5f);  // the replay's value, left behind by a crash
    // Building a recorder is enough to restore the settings: no scene is loaded and no frame is
    // run here.
    FlightRecorder again(rt, *input, store.get(), dir.string());
    EXPECT_EQ(store->GetFloat("Sensitivity"), 3.0f);
    EXPECT_FALSE(fs::exists(dir / "recordings" / ".player-settings.json"));
}

TEST_F(RecorderFixture, KeepsTheNewestTwentyFlights) {
    fs::create_directories(dir / "recordings");
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // Fills the directory to its limit, so that the flight below is one too many.
    for (int i = 0; i < FlightRecorder::kRecordingsKept; ++i) {
        // Starting at 10 keeps the number at two digits, so the names sort in the order the files
        // were made, 000010 to 000029.
        fs::path p = dir / "recordings" / ("20000101-0000" + std::to_string(10 + i) + "-range.json");
        std::ofstream(p) << "{}";
        // The file times rise by a minute in the same order as the names, and all lie well before
        // the flight, so which file is oldest is not in doubt.
        fs::last_write_time(p, old + std::chrono::minutes(i));
    }
    Fly();
    auto files = recorder->RecordingFiles();
    // Twenty old files and one new make 21, and one is deleted.
    ASSERT_EQ(files.size(), 20u);
    EXPECT_EQ(fs::path(files.front()).filename(), "20000101-000011-range.json");  // the oldest went
    std::vector<ContentError> errors;
    // The old files hold only "{}", which does not load as a recording, so a successful load shows
    // that the last one is the new flight.
    EXPECT_TRUE(LoadRecording(files.back(), errors)) << "the newest is this flight's";
}

TEST_F(RecorderFixture, ASceneThatChangedIsRefusedAndNothingChanges) {
    Fly();
    std::vector<ContentError> errors;
    auto recording = LoadRecording(recorder->RecordingFiles()[0], errors);
    ASSERT_TRUE(recording);
    // Adding a scene under an existing name replaces it. The floor's new position is enough to
    // make the recording unfit for it.
    rt.Content().AddScene("Range", Json::parse(R"({"scene": "Range", "objects": [{"name": "Floor",
        "position": [0, 1, 0]}]})"));
    rt.LoadSceneNow("Hangar");
    // The flight was recorded without this setting, so a playback that had begun would have
    // removed it; finding 4.0 afterwards shows that the refusal came before any change.
    store->SetFloat("Sensitivity", 4.0f);
    std::string error;
    EXPECT_FALSE(recorder->StartPlayback(*recording, error));
    EXPECT_NE(error.find("no longer matches"), std::string::npos) << error;
    EXPECT_EQ(rt.GetScene().Name(), "Hangar");
    EXPECT_FALSE(recorder->Playing());
    EXPECT_EQ(store->GetFloat("Sensitivity"), 4.0f);
}

TEST_F(RecorderFixture, NoTakeOffNoRecording) {
    ASSERT_TRUE(rt.LoadSceneNow("Range"));
    rt.RunFrames(3);
    rt.LoadSceneNow("Hangar");
    EXPECT_TRUE(recorder->RecordingFiles().empty());
}

TEST_F(RecorderFixture, ObjectsCarriedIntoTheSceneStartAsRecordedAndGetTheirValuesBackAfterwards) {
    // A kept object stands in for the results the menu carries into a mission and back.
    SceneObject* keeper = rt.GetScene().CreateObject("Keeper");
    auto* spinner = keeper->Add<Spinner>();
    spinner->degreesPerSecond = 5;
    // The object then survives each scene load, which also keeps the spinner pointer usable to the
    // end of the test.
    rt.GetScene().KeepAcrossScenes(keeper);
    Fly();
    std::vector<ContentError> errors;
    auto recording = LoadRecording(recorder->RecordingFiles()[0], errors);
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->carried["Keeper"]["Spinner"]["degreesPerSecond"], 5.0);

    rt.LoadSceneNow("Hangar");
    spinner->degreesPerSecond = 7;  // what the player has by now, say a debrief not yet collected
    std::string error;
    ASSERT_TRUE(recorder->StartPlayback(*recording, error)) << error;
    // Playback writes the recorded value into the live object, which is the same one the player
    // had before.
    EXPECT_EQ(spinner->degreesPerSecond, 5);
    // Leaving the replay's scene gives carried objects back the values they had when playback
    // started, 7 and not the recorded 5.
    rt.LoadSceneNow("Hangar");
    EXPECT_EQ(spinner->degreesPerSecond, 7);
}
