// A short match played to its end by two windowless game processes (a drone pilot and a soldier, each
// driven by an input timeline) against real strikefeed-accounts and strikefeed-rooms processes on
// loopback. The match's pools are cut to a few tickets in a copy of the content so the countdown ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/Log.h"
#include "engine/services/AccountsClient.h"
#include "servers/shared/ChildProcess.h"
#include "tests/rooms/RoomsFixture.h"
#include "tests/support/AwaitPending.h"

namespace {

namespace fs = std::filesystem;
using rooms_test::ListeningProcess;

// Written into both sides' pools by SetUp. Both games read the same copied content, so they start
// from the same count.
constexpr int kTickets = 12;

// One windowless game process; its standard output and error go to files in its data directory.
class Game {
public:
    // The directory must exist before this runs, because the child's output files are opened in
    // it; Play creates it first. The entries of `env` have the form NAME=value.
    Game(const std::string& dataDir, std::vector<std::string> args, const std::vector<std::string>& env)
        : dir_(dataDir),
          child_(WithGame(std::move(args)), servers::ChildOptions{.stdoutFile = dataDir + "/stdout.txt",
                                                                  .stderrFile = dataDir + "/stderr.txt",
                                                                  .environment = env}) {}
    // The waits below take zero or more to mean that the process has ended, and a negative value
    // that it still runs.
    int ExitCode() { return child_.ExitCode(); }
    // Reads the file afresh on each call, so it can be polled while the game runs and gives what
    // has been written so far.
    std::string Output() const { return servers::ReadWholeFile(dir_ + "/stdout.txt"); }
    std::string Errors() const { return servers::ReadWholeFile(dir_ + "/stderr.txt"); }

private:
    // Puts the path of the program in front, where a process expects its own name, on a copy of
    // the caller's list.
    static std::vector<std::string> WithGame(std::vector<std::string> args) {
        args.insert(args.begin(), STRIKEFEED_GAME);
        return args;
    }
    std::string dir_;
    servers::ChildProcess child_;
};

// Everything a test starts or writes lives under one temporary directory. The parts start in the
// order they need each other: accounts, then rooms, then the games.
class AcceptanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoLevel(engine::LogLevel::Error);
        fs::create_directories(dir + "/accounts");
        // Port 0 lets the system pick a free port, so test runs side by side do not collide;
        // Address() gives the one it got.
        accountsServer = std::make_unique<ListeningProcess>(
            std::vector<std::string>{STRIKEFEED_ACCOUNTS_SERVER, "--listen", "127.0.0.1:0", "--data-dir",
                                     dir + "/accounts"},
            dir + "/accounts.log");
        const std::string accountsAddress = accountsServer->Address();
        engine::services::AccountsClient keys([accountsAddress](std::string&) { return accountsAddress; },
                                              dir + "/test-session.json");
        // The rooms server is given the accounts server's public key in its configuration, so the
        // key has to be fetched and written before that server starts.
        auto key = keys.RequestTicketKey();
        // A fatal failure here ends SetUp, and gtest then skips the test body, so Play is not
        // reached without its servers.
        ASSERT_TRUE(game_test::AwaitPending(key, keys)) << key.Error().message;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the server is started on it.
        std::ofstream(dir + "/rooms.json") << nlohmann::json{{"ticket_public_key", key.Value()}}.dump();
        roomsServer = std::make_unique<ListeningProcess>(
            std::vector<std::string>{STRIKEFEED_ROOMS_SERVER, "--listen", "127.0.0.1:0", "--config",
                                     dir + "/rooms.json"},
            dir + "/rooms.log");
        // The games learn where both servers listen from their environment, as the ports differ
        // from run to run.
        env = {"STRIKEFEED_ACCOUNTS_ADDRESS=" + accountsAddress,
               "STRIKEFEED_ROOMS_ADDRESS=" + roomsServer->Address()};

        // The shipped content with a short match.
        fs::copy(STRIKEFEED_TEST_CONTENT_DIR, dir + "/content", fs::copy_options::recursive);
        const std::string scenePath = dir + "/content/scenes/multiplayer-1.json";
        nlohmann::json scene = nlohmann::json::parse(servers::ReadWholeFile(scenePath));
        // Loops by reference so the edits land in `scene` itself. Where no object and component
        // match, nothing changes and the match keeps its shipped length.
        for (auto& o : scene["objects"])
            if (o["name"] == "Game Manager")
                for (auto& c : o["components"])
                    if (c["type"] == "GameManager") c["soldierTickets"] = c["droneTickets"] = kTickets;
        std::ofstream(scenePath) << scene.dump();
    }
    // Lets go of the processes in the reverse of their starting order, and removes the directory
    // only when nothing should be writing there. An error in the removal does not fail the test.
    void TearDown() override {
        games.clear();
        roomsServer.reset();
        accountsServer.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Signs up an account, writes the preferences and the input timeline, and only then starts the
    // game that reads them. The name serves as directory, account and player name, so each game
    // needs its own.
    Game& Play(const std::string& name, const std::string& side, const nlohmann::json& input) {
        const std::string data = dir + "/" + name;
        fs::create_directories(data);
        // The session file lies in the same data directory that the game is started with.
        engine::services::AccountsClient client([a = accountsServer->Address()](std::string&) { return a; },
                                                data + "/session.json");
        auto user = client.CreateUser(name + "@example.org", "correct horse battery");
        // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that
        // return nothing.
        EXPECT_TRUE(game_test::AwaitPending(user, client)) << user.Error().message;
        std::ofstream(data + "/preferences.json")
            << nlohmann::json{{"version", 1},
                              {"values", {{"Username", {{"type", "string"}, {"value", name}}}}}}
                   .dump();
        std::ofstream(data + "/input.json") << nlohmann::json{{"events", input}}.dump();
        games.push_back(std::make_unique<Game>(
            data,
            std::vector<std::string>{"--headless", "--join", "eu/Acceptance", "--as", side, "--seconds", "90",
                                     "--data-dir", data, "--content", dir + "/content", "--input",
                                     data + "/input.json"},
            env));
        // The vector holds pointers, so this reference stays good when a later Play makes it grow;
        // it ends with TearDown.
        return *games.back();
    }
    // Parses without exceptions: broken or empty text gives a discarded value, which the test's
    // is_object() check turns into a plain failure.
    nlohmann::json Preferences(const std::string& name) {
        return nlohmann::json::parse(servers::ReadWholeFile(dir + "/" + name + "/preferences.json"), nullptr,
                                     false);
    }

    std::string dir = rooms_test::TempDir("acceptance-match");
    std::unique_ptr<ListeningProcess> accountsServer, roomsServer;
    std::vector<std::string> env;
    std::vector<std::unique_ptr<Game>> games;
};

TEST_F(AcceptanceTest, APilotAndASoldierPlayAShortMatchToItsEndAndBothReturnToTheMenu) {
    using nlohmann::json;
    Game& pilot = Play("kestrel", "drone",
                       json::array({{{"time", 3}, {"keyDown", "W"}}, {{"time", 5}, {"keyUp", "W"}}}));
    // The pilot makes the room; the soldier comes in once it is there.
    const auto spawned = [](Game& g) { return g.Output().find("spawned as a") != std::string::npos; };
    // The pilot's process ending also stops this wait, so an early exit does not use up the full
    // minute; the exit code and output checks below then report it.
    ASSERT_TRUE(rooms_test::WaitUntil(
        {}, [&] { return spawned(pilot) || pilot.ExitCode() >= 0; }, 60))
        << pilot.Errors();
    Game& soldier = Play("badger", "soldier",
                         json::array({{{"time", 2}, {"keyDown", "W"}},
                                      {{"time", 4}, {"keyUp", "W"}},
                                      {{"time", 4.5}, {"keyTap", "C"}},
                                      {{"time", 5}, {"mouseDown", "left"}},
                                      {{"time", 5.2}, {"mouseUp", "left"}},
                                      {{"time", 5.5}, {"mouseDown", "left"}},
                                      {{"time", 6.5}, {"mouseUp", "left"}},
                                      {{"time", 7}, {"keyTap", "R"}},
                                      {{"time", 8}, {"keyTap", "Space"}}}));
    // Nothing here stops the games. Both have to end by themselves, which is why their exit codes
    // mean something afterwards.
    ASSERT_TRUE(rooms_test::WaitUntil(
        {}, [&] { return pilot.ExitCode() >= 0 && soldier.ExitCode() >= 0; }, 80))
        << pilot.Output() << soldier.Output();
    for (auto [name, game] : {std::pair{"kestrel", &pilot}, std::pair{"badger", &soldier}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(game->ExitCode(), 0) << game->Errors();
        EXPECT_NE(game->Output().find("spawned as a"), std::string::npos);
        EXPECT_NE(game->Output().find("the match is over"), std::string::npos) << game->Output();
        EXPECT_EQ(game->Errors().find("refused"), std::string::npos) << game->Errors();
        // Read after the process has ended, so the file holds what the game finally left for its
        // next start.
        json prefs = Preferences(name);
        ASSERT_TRUE(prefs.is_object());
        EXPECT_EQ(prefs["values"]["MP_Round_Ended"]["value"], 1) << "the menu shows the debrief";
        // Neither side killed or lost anyone, so the tickets ran out without a single kill.
        EXPECT_EQ(prefs["values"]["Kills"]["value"], 0);
        EXPECT_EQ(prefs["values"]["Deaths"]["value"], 0);
    }
    // The check in the loop accepts either side's line; this one makes sure that the `--as` choice
    // was followed.
    EXPECT_NE(soldier.Output().find("spawned as a soldier"), std::string::npos);
    EXPECT_EQ(servers::ReadWholeFile(dir + "/rooms.log").find("refused"), std::string::npos)
        << servers::ReadWholeFile(dir + "/rooms.log");
}

}  // namespace
