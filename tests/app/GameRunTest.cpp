// Runs the real game executable headless, as a player's or a tester's command line would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// What one run of the game left behind. The output holds stdout and stderr together, and an
// exitCode of -1 means there was no exit code to read: popen failed or the shell did not exit
// normally.
struct Result {
    int exitCode;
    std::string output;
};

// Runs the game through the shell and waits for it to end. The shell splits args, so a caller has
// to quote a scene name that holds a space, and a path put in unquoted must not have one.
Result RunGame(const std::string& args) {
    std::string cmd = std::string(STRIKEFEED_GAME_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    // fgets takes at most 4095 characters at a time, so a longer line arrives in pieces and is
    // joined again here. Reading goes on to the end of the output before pclose, so the game never
    // blocks on a full pipe.
    while (p && fgets(buf.data(), buf.size(), p))
        out += buf.data();
    int status = p ? pclose(p) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The process id keeps test processes that run at the same time out of each other's folders. A
// folder that already exists is accepted with whatever it holds; nothing is cleared here, so the
// tests remove it themselves when they end.
fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("strikefeed-app-" + name + "-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

// Looks through one level of the list only, not into children, and the first match wins. The
// pointer leads into the caller's JSON document and is good only while that document lives. Every
// object passed over needs a "name", because operator[] on const JSON cannot add a missing key.
const nlohmann::json* FindObject(const nlohmann::json& list, const std::string& name) {
    for (auto& o : list)
        if (o["name"] == name) return &o;
    return nullptr;
}

}  // namespace

TEST(GameRun, ShippedContentIsValid) {
    Result r = RunGame("--check-content");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("content is valid"), std::string::npos) << r.output;
}

TEST(GameRun, ListsScenes) {
    Result r = RunGame("--list-scenes");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("Sample"), std::string::npos);
}

TEST(GameRun, UnknownSceneExitsWithAClearMessage) {
    Result r = RunGame("--headless --scene \"No Such Place\" --frames 1");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("no scene named \"No Such Place\""), std::string::npos) << r.output;
}

TEST(GameRun, HeadlessRunDumpsTheSceneAtTheRequestedTime) {
    fs::path dir = TempDir("dump");
    fs::path dump = dir / "state.json";
    // The run lasts 2.4 s so that the dump at 2.2 s falls inside it, not at its end.
    Result r = RunGame("--headless --scene Sample --seconds 2.4 --dump-at 2.2 --dump " + dump.string() +
                       " --data-dir " + dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(dump);
    auto d = nlohmann::json::parse(in);
    EXPECT_EQ(d["scene"], "Sample");
    EXPECT_NEAR(d["time"].get<double>(), 2.2, 0.02);
    // The spawner makes a beacon every second and each lives 1.5 s: at 2.2 s two are alive.
    const auto* spawned = FindObject(d["objects"], "Spawned");
    ASSERT_TRUE(spawned);
    // A beacon made at 1 s is 1.2 s old and one made at 2 s is 0.2 s old, both under 1.5 s; one
    // made at the start would have gone at 1.5 s.
    EXPECT_EQ((*spawned)["children"].size(), 2u);
    // Each beacon's blinker points at its own light.
    for (auto& b : (*spawned)["children"]) {
        // Taken by position: the blinker has to stay the first component of the beacon, as it does
        // for Beacon B below.
        auto& blinker = b["components"][0]["fields"];
        EXPECT_EQ(blinker["target"]["ref"], "/Spawned/Beacon/Light");
    }
    const auto* beaconB = FindObject(d["objects"], "Beacon B");
    ASSERT_TRUE(beaconB);
    EXPECT_EQ((*beaconB)["components"][0]["fields"]["interval"], 0.25) << "the derived template's override";
    // The 0.02 s allowed for the dump time above is worth 0.9 degrees at this speed, which fits in
    // the 1.0 allowed here.
    EXPECT_NEAR((*beaconB)["euler"][1].get<double>(), 99.0, 1.0) << "45 degrees a second for 2.2 s";
    fs::remove_all(dir);
}

TEST(GameRun, SameSeedSameRun) {
    fs::path dir = TempDir("seed");
    // Two separate processes get the same scene, seed and number of frames, and only the dump file
    // differs. The whole dumps are compared below, so any value in them that depends on the wall
    // clock or on the process would fail the test.
    Result a = RunGame("--headless --scene Sample --frames 30 --seed 3 --dump " + (dir / "a.json").string());
    Result b = RunGame("--headless --scene Sample --frames 30 --seed 3 --dump " + (dir / "b.json").string());
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    std::ifstream fa(dir / "a.json"), fb(dir / "b.json");
    EXPECT_EQ(nlohmann::json::parse(fa), nlohmann::json::parse(fb));
    fs::remove_all(dir);
}

TEST(GameRun, BadContentIsReportedByTheChecker) {
    fs::path dir = TempDir("bad");
    fs::create_directories(dir / "scenes");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the game starts and reads it.
    std::ofstream(dir / "scenes" / "broken.json")
        << R"({"scene":"Broken","objects":[{"name":"A","components":[{"type":"Spinner","speed":3}]}]})";
    Result r = RunGame("--check-content --content " + dir.string());
    EXPECT_EQ(r.exitCode, 1);
    // The checker has to give the file relative to the content folder and the JSON path down to
    // the one bad field, here the speed of the first component of the first object.
    EXPECT_NE(r.output.find("scenes/broken.json at /objects/0/components/0/speed"), std::string::npos)
        << r.output;
    Result run = RunGame("--headless --content " + dir.string() + " --scene Broken --frames 1");
    EXPECT_NE(run.exitCode, 0) << "a broken scene must not start";
    fs::remove_all(dir);
}

TEST(GameRun, BadInputTimelineStopsTheRunWithItsErrors) {
    fs::path dir = TempDir("input");
    // The time is text where a number belongs, so the file is well-formed JSON and still not a
    // usable timeline.
    std::ofstream(dir / "in.json") << R"({"events": [{"time": "soon", "key": "W"}]})";
    Result r = RunGame("--headless --scene Sample --frames 5 --input " + (dir / "in.json").string());
    EXPECT_NE(r.exitCode, 0) << "a broken input file was silently ignored";
    EXPECT_NE(r.output.find("in.json"), std::string::npos) << r.output;
    fs::remove_all(dir);
}

TEST(GameRun, APausedRunStillEndsOnTime) {
    // The scripted player pauses the mission after launching: game time stops, the run must not.
    fs::path dir = TempDir("paused");
    fs::path dump = dir / "state.json";
    std::string input =
        std::string(STRIKEFEED_TEST_CONTENT_DIR) + "/../tests/acceptance/data/mission-paused.json";
    Result r = RunGame("--headless --scene \"Mission Field\" --input " + input +
                       " --seconds 3 --dump-at 2.5 --dump " + dump.string() + " --data-dir " + dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(dump);
    auto d = nlohmann::json::parse(in);
    // The dump was asked for at 2.5 s, yet the time inside it must be under 2.0. That holds only
    // if --dump-at and --seconds count the time of the run and not the game clock, which stands
    // still during the pause.
    EXPECT_LT(d["time"].get<double>(), 2.0) << "the game clock kept running while paused";
}

TEST(GameRun, AMissingOrEmptyContentFolderIsAnError) {
    fs::path empty = TempDir("empty");
    // One folder that does not exist and one that exists with nothing in it, each tried in three
    // modes. An empty folder must not pass as valid content just because it has no errors in it.
    for (const std::string& dir : {std::string("/nonexistent/strikefeed-content"), empty.string()}) {
        for (const char* mode : {"--check-content", "--list-scenes", "--headless --frames 1"}) {
            Result r = RunGame(std::string(mode) + " --content " + dir);
            EXPECT_EQ(r.exitCode, 1) << mode << " " << dir << ": " << r.output;
            EXPECT_EQ(r.output.find("content is valid"), std::string::npos) << r.output;
            EXPECT_NE(r.output.find(dir), std::string::npos)
                << "the error must name the folder: " << r.output;
        }
    }
    fs::remove_all(empty);
}

TEST(GameRun, AnEmptySceneNameIsAnUnknownScene) {
    Result r = RunGame("--headless --scene \"\" --frames 1");
    // A refused scene name gives exit code 2 here, while the content and input errors in these
    // tests give 1. The exact number also tells a clear refusal from a crash.
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("no scene named \"\""), std::string::npos) << r.output;
}

TEST(GameRun, OutOfRangeNumbersInContentAndInputAreErrorsNotAborts) {
    fs::path dir = TempDir("range");
    fs::create_directories(dir / "scenes");
    // 1e400 is correct JSON but too large for a double, whose limit is about 1.8e308. The error
    // must name the second element of the position, index 1.
    std::ofstream(dir / "scenes" / "far.json")
        << R"({"scene":"Far","objects":[{"name":"A","position":[0,1e400,0]}]})";
    std::ofstream(dir / "scenes" / "ok.json") << R"({"scene":"Ok","objects":[{"name":"A"}]})";
    Result check = RunGame("--check-content --content " + dir.string());
    EXPECT_EQ(check.exitCode, 1) << check.output;
    EXPECT_NE(check.output.find("scenes/far.json at /objects/0/position/1: a number is out of range"),
              std::string::npos)
        << check.output;
    std::ofstream(dir / "in.json") << R"({"events": [{"time": 1e400, "keyDown": "W"}]})";
    // far.json is still in the folder, but the run asks for the scene Ok, so the error expected is
    // the one from the input file.
    Result run = RunGame("--headless --content " + dir.string() + " --scene Ok --frames 2 --input " +
                         (dir / "in.json").string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("in.json at /events/0/time: a number is out of range"), std::string::npos)
        << run.output;
    fs::remove_all(dir);
}

TEST(GameRun, AskedForOpenGlEsWhereNoneCanBeHadItSaysSoAndStops) {
    // SDL's dummy video driver has no OpenGL of any kind, so no window opens for it.
    fs::path dir = TempDir("gles");
    // RunGame puts its arguments after the program name, and the variable has to come before it,
    // so the command is built by hand. There is no --headless, since the point is to make the game
    // try for a window.
    std::string cmd = std::string("SDL_VIDEODRIVER=dummy ") + STRIKEFEED_GAME_BINARY +
                      " --gles --scene Sample --frames 2 --data-dir " + dir.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (p && fgets(buf.data(), buf.size(), p))
        out += buf.data();
    int status = p ? pclose(p) : -1;
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << out;
    EXPECT_NE(out.find("--gles asked for an OpenGL ES 3.0 context and this system cannot give one"),
              std::string::npos)
        << out;
}

TEST(GameRun, ShippedNavigationMeshIsBakedByTheToolAndTheCheckerNamesOneThatNoLongerFits) {
    fs::path dir = TempDir("navmesh");
    fs::create_directories(dir / "scenes");
    // Writes the yard again with the block at another x and everything else unchanged. The
    // ground's centre at -0.1 and thickness of 0.2 put its top at 0, where the 3 m block centred
    // at 1.5 stands. The outer braces around objects and components make arrays; with one pair
    // fewer, a list of name and value pairs turns into a single object.
    auto writeYard = [&](double blockX) {
        nlohmann::json yard = {
            {"scene", "Yard"},
            {"objects",
             {{{"name", "Ground"},
               {"position", {0, -0.1, 0}},
               {"components", {{{"type", "BoxShape"}, {"size", {30, 0.2, 30}}}}}},
              {{"name", "Block"},
               {"position", {blockX, 1.5, 0}},
               {"components", {{{"type", "BoxShape"}, {"size", {4, 3, 2}}}}}},
              {{"name", "Soldier"}, {"position", {0, 0, -8}}, {"components", {{{"type", "NavAgent"}}}}}}}};
        std::ofstream(dir / "scenes" / "yard.json") << yard.dump();
    };
    writeYard(0);
    // No NavAgent in this one, so the bake has to pass it over.
    std::ofstream(dir / "scenes" / "plain.json") << R"({"scene":"Plain","objects":[{"name":"A"}]})";
    const std::string content = " --content " + dir.string();

    Result bake = RunGame("--bake-navigation" + content);
    ASSERT_EQ(bake.exitCode, 0) << bake.output;
    EXPECT_NE(bake.output.find("scenes/yard.navmesh: "), std::string::npos) << bake.output;
    EXPECT_TRUE(fs::exists(dir / "scenes" / "yard.navmesh"));
    EXPECT_FALSE(fs::exists(dir / "scenes" / "plain.navmesh")) << "a scene without soldiers got a mesh";
    // Nothing has changed since the first bake, so the tool must recognise its own mesh and say
    // so.
    Result again = RunGame("--bake-navigation" + content);
    EXPECT_NE(again.output.find("scenes/yard.navmesh: up to date"), std::string::npos) << again.output;
    Result check = RunGame("--check-content" + content);
    EXPECT_EQ(check.exitCode, 0) << check.output;

    // The block moves: the shipped mesh's stamp no longer fits, and a mesh with no scene is a stray.
    writeYard(5);
    // The copy has no gone.json next to it, which makes it the stray.
    fs::copy_file(dir / "scenes" / "yard.navmesh", dir / "scenes" / "gone.navmesh");
    Result stale = RunGame("--check-content" + content);
    EXPECT_EQ(stale.exitCode, 1) << stale.output;
    EXPECT_NE(stale.output.find("scenes/yard.navmesh: the saved navigation mesh was baked from other "
                                "geometry or settings; the scene \"Yard\" would bake its mesh as it loads"),
              std::string::npos)
        << stale.output;
    EXPECT_NE(stale.output.find("scenes/gone.navmesh: this navigation mesh has no scene file beside it"),
              std::string::npos)
        << stale.output;
    // Exactly two: the stale yard mesh and the stray one. The plain scene without a mesh must not
    // count as an error.
    EXPECT_NE(stale.output.find(", 2 errors"), std::string::npos) << stale.output;
    fs::remove_all(dir);
}
