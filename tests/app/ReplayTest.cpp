// Flight recordings end to end: the real game records a headless flight, and `--replay` plays it in a
// fresh process with other stored settings, lands on the same state and leaves those settings alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The same helper as in GameRunTest.cpp. Each file keeps its own copy in an unnamed namespace, so
// the two do not clash when linked together.
struct Result {
    int exitCode;
    std::string output;
};

// The arguments pass through the shell, so names with spaces need quotes. An exit code of -1 means
// the command could not be started or did not exit normally.
Result RunGame(const std::string& args) {
    std::string cmd = std::string(STRIKEFEED_GAME_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (p && fgets(buf.data(), buf.size(), p))
        out += buf.data();
    int status = p ? pclose(p) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Clears the folder before use, because RecordFlight counts the recordings it finds and one left
// by an earlier run would spoil the count. The tests leave their folders in place when they end.
fs::path FreshDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("strikefeed-replay-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// A file that cannot be opened reads as an empty string; json::parse then throws on it and the
// test fails there.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Stored preferences with one flight setting, in the store's own file format.
void WritePreferences(const fs::path& dir, int flightMode, float sensitivity) {
    // The session token is planted so that the tests can see it stay out of the recording and come
    // through a replay unchanged.
    json values = {{"FlightMode", {{"type", "int"}, {"value", flightMode}}},
                   {"Sensitivity", {{"type", "float"}, {"value", sensitivity}}},
                   {"SessionToken", {{"type", "string"}, {"value", "kept-private"}}}};
    std::ofstream(dir / "preferences.json") << json{{"version", 1}, {"values", values}}.dump(2);
}

// A climb, a turn and a dive into the range, in Acro.
const char* kFlight = R"({"events": [
    {"time": 0.2, "keyDown": "W"}, {"time": 1.4, "keyDown": "D"}, {"time": 1.9, "keyUp": "D"},
    {"time": 2.2, "keyUp": "W"}, {"time": 2.3, "keyDown": "Up"}, {"time": 3.5, "keyUp": "Up"}]})";

// Flies kFlight on "Training Range" in `dir` and returns the recording the game kept.
fs::path RecordFlight(const fs::path& dir, const std::string& extra = "") {
    std::ofstream(dir / "flight.json") << kFlight;
    WritePreferences(dir, 1, 1.5f);
    // The dump is taken at 4.5 s, the very end of the run, to be compared with the end of a
    // replay. The last key goes up at 3.5 s, which leaves a second of flight without input.
    Result r = RunGame("--headless --scene \"Training Range\" --seconds 4.5 --input " +
                       (dir / "flight.json").string() + " --dump " + (dir / "original.json").string() +
                       " --dump-at 4.5 --data-dir " + dir.string() + " " + extra);
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns a path. Callers check for the empty path instead.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<fs::path> files;
    for (auto& f : fs::directory_iterator(dir / "recordings"))
        if (f.path().extension() == ".json") files.push_back(f.path());
    EXPECT_EQ(files.size(), 1u) << r.output;
    return files.empty() ? fs::path() : files[0];
}

}  // namespace

TEST(Replay, ARecordedFlightPlaysBackToTheSameStateWithItsOwnSettings) {
    fs::path pilot = FreshDir("pilot");
    fs::path recording = RecordFlight(pilot);
    ASSERT_FALSE(recording.empty());
    json file = json::parse(Read(recording));
    EXPECT_EQ(file["scene"], "Training Range");
    // A recording keys the value by its type, unlike the preferences file with its separate "type"
    // and "value".
    EXPECT_EQ(file["settings"]["FlightMode"], json({{"int", 1}}));
    EXPECT_FALSE(file["settings"].contains("SessionToken")) << "a recording never holds session secrets";

    // Another player, in Basic mode, watches it.
    fs::path viewer = FreshDir("viewer");
    // Both settings differ from the pilot's 1 and 1.5, so a replay that flew with the viewer's own
    // would be flying in another mode.
    WritePreferences(viewer, 0, 0.5f);
    std::string before = Read(viewer / "preferences.json");
    // No --dump-at here: the dump has to land on the recorded end by itself, which the comparison
    // of times below checks.
    Result r = RunGame("--headless --replay " + recording.string() + " --dump " +
                       (viewer / "replayed.json").string() + " --data-dir " + viewer.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    json original = json::parse(Read(pilot / "original.json"));
    json replayed = json::parse(Read(viewer / "replayed.json"));
    EXPECT_EQ(replayed["time"], original["time"]);
    // Every object, transform and reflected field the same (the drone flew Acro both times).
    EXPECT_EQ(replayed, original);
    // The viewer's own settings are as they were, and the replay recorded nothing of its own.
    json after = json::parse(Read(viewer / "preferences.json"));
    EXPECT_EQ(after["values"]["FlightMode"]["value"], 0);
    EXPECT_EQ(after["values"]["Sensitivity"]["value"], 0.5);
    // No such settings file may be left in the folder once the replay has ended.
    EXPECT_FALSE(fs::exists(viewer / "recordings" / ".player-settings.json"));
    EXPECT_EQ(json::parse(before)["values"]["SessionToken"], after["values"]["SessionToken"]);
}

TEST(Replay, ARecordingOfAChangedSceneIsRefusedAndPlaysNothing) {
    fs::path dir = FreshDir("changed");
    fs::path content = dir / "content";
    // The test edits a scene file, so it works on a copy; the flight is recorded and replayed
    // against that same copy.
    fs::copy(STRIKEFEED_CONTENT_DIR, content, fs::copy_options::recursive);
    fs::path recording = RecordFlight(dir, "--content " + content.string());
    ASSERT_FALSE(recording.empty());

    // The range's first object moves a metre: the recorded flight would fly somewhere else now.
    fs::path scene = content / "scenes" / "training-range.json";
    json data = json::parse(Read(scene));
    auto& position = data["objects"][0]["position"];
    // Adds 1 to x, so [2, 0, 5] would become [3, 0, 5]. An object with no position gets a null
    // from operator[] above, which is not an array, and takes [1, 0, 0].
    position = position.is_array() ? json::array({position[0].get<double>() + 1, position[1], position[2]})
                                   : json::array({1, 0, 0});
    std::ofstream(scene) << data.dump();

    Result r = RunGame("--headless --replay " + recording.string() + " --content " + content.string() +
                       " --dump " + (dir / "replayed.json").string() + " --data-dir " + dir.string());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("no longer matches"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"Training Range\" has changed"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "replayed.json")) << "nothing may play";
}

TEST(Replay, BadRecordingFilesGiveTheFileThePlaceAndASentenceAndStayAsTheyWere) {
    fs::path dir = FreshDir("bad");
    fs::path good = RecordFlight(dir);
    ASSERT_FALSE(good.empty());
    const json valid = json::parse(Read(good));
    // One way to damage a recording: a name that also makes the file name, a function that gives
    // the file's text, and a phrase the game's output must contain.
    struct Case {
        const char* name;
        std::function<std::string()> text;
        std::string says;
    };
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "bad-empty.json"},
        {"cut short", [&] { return valid.dump().substr(0, 200); }, "bad-cut-short.json"},
        {"no scene",
         [&] {
             // Each of these works on its own copy of the valid recording, so only one thing is
             // wrong in each file.
             json j = valid;
             j.erase("scene");
             return j.dump();
         },
         "no \"scene\""},
        {"bad frames",
         [&] {
             json j = valid;
             // Still a string in a well-formed file, so the fault has to be found in the text of
             // the value and reported at /frames.
             j["frames"] = "12*fast";
             return j.dump();
         },
         "/frames"},
        {"bad event",
         [&] {
             json j = valid;
             j["events"][0]["keyDown"] = "NoSuchKey";
             return j.dump();
         },
         "/events/0/keyDown"},
    };
    for (const Case& c : cases) {
        std::string name = std::string("bad-") + c.name;
        // Spaces become dashes because the path goes to the shell unquoted: "cut short" gives
        // bad-cut-short.json, the name that case looks for in the output.
        for (char& ch : name)
            if (ch == ' ') ch = '-';
        fs::path file = dir / (name + ".json");
        std::string text = c.text();
        std::ofstream(file) << text;
        Result r = RunGame("--headless --replay " + file.string() + " --data-dir " + dir.string());
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find("was not played"), std::string::npos) << c.name << ": " << r.output;
        // Compared as text, so even a rewrite that kept the same JSON would fail.
        EXPECT_EQ(Read(file), text) << c.name << ": the file must stay as it was";
    }
    // A file that is not there gets its own message, apart from the ones for a file that opens but
    // cannot be played.
    Result missing = RunGame("--headless --replay " + (dir / "nowhere.json").string());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("cannot open the flight recording"), std::string::npos) << missing.output;
}
