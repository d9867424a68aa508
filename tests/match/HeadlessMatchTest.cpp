// Headless game processes (`strikefeed --headless --join`) in one match, against real strikefeed-accounts
// and strikefeed-rooms processes on loopback. The test's own room client holds the room, watches every
// call the game clients send, and plays the master client where a test needs one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "engine/core/Log.h"
#include "engine/net/RoomClient.h"
#include "engine/services/AccountsClient.h"
#include "servers/shared/ChildProcess.h"
#include "tests/rooms/RoomsFixture.h"
#include "tests/support/AwaitPending.h"

namespace {

using engine::net::RoomEvent;
using Kind = RoomEvent::Kind;
using rooms_test::ListeningProcess;
using rooms_test::Player;
namespace fs = std::filesystem;

// The test's clients create and join this room directly, and the game processes get it on their
// command line as "eu/" and this name, so both sides must use the same region and room.
constexpr const char* kRoom = "Night Raid";

// One headless game process joined to the room; its standard output and error go to files in its data
// directory.
class GameProcess {
public:
    GameProcess(const std::string& dataDir, const std::vector<std::string>& env,
                const std::string& as = "drone")
        : out_(dataDir + "/stdout.txt"),
          child_({STRIKEFEED_GAME, "--headless", "--join", std::string("eu/") + kRoom, "--as", as,
                  "--seconds", "120", "--data-dir", dataDir},
                 servers::ChildOptions{
                     .stdoutFile = out_, .stderrFile = dataDir + "/stderr.txt", .environment = env}) {}

    // Reads the file anew on each call, so it gives whatever the process has written so far, even
    // while it runs.
    std::string Output() const { return servers::ReadWholeFile(out_); }
    // The exit status once the process has ended by itself, or -1 while it runs.
    int ExitCode() { return child_.ExitCode(); }

private:
    // Has to stay ahead of child_: members are initialised in the order they are declared, and
    // child_'s options copy this path.
    std::string out_;
    servers::ChildProcess child_;
};

class HeadlessMatchTest : public ::testing::Test {
protected:
    // The order is fixed by what each step needs. The accounts server comes first, its public
    // ticket key goes into the rooms server's configuration, and only then can the rooms server
    // start and accept the tickets that accounts issue. Both listen on port 0, which lets the
    // system pick a free port, so the real addresses have to be asked for afterwards.
    void SetUp() override {
        engine::log::SetEchoLevel(engine::LogLevel::Error);
        fs::create_directories(dir + "/accounts");
        accountsServer = std::make_unique<ListeningProcess>(
            std::vector<std::string>{STRIKEFEED_ACCOUNTS_SERVER, "--listen", "127.0.0.1:0", "--data-dir",
                                     dir + "/accounts"},
            dir + "/accounts.log");
        const std::string accountsAddress = accountsServer->Address();
        accounts = std::make_unique<engine::services::AccountsClient>(
            [accountsAddress](std::string&) { return accountsAddress; }, dir + "/test-session.json");
        auto key = accounts->RequestTicketKey();
        ASSERT_TRUE(game_test::AwaitPending(key, *accounts)) << key.Error().message;
        // The stream is a temporary that closes at the end of the statement, so the configuration
        // is complete before the rooms server reads it.
        std::ofstream(dir + "/rooms.json") << nlohmann::json{{"ticket_public_key", key.Value()}}.dump();
        roomsServer = std::make_unique<ListeningProcess>(
            std::vector<std::string>{STRIKEFEED_ROOMS_SERVER, "--listen", "127.0.0.1:0", "--config",
                                     dir + "/rooms.json"},
            dir + "/rooms.log");
        // Points the game processes at the servers started here.
        env = {"STRIKEFEED_ACCOUNTS_ADDRESS=" + accountsAddress,
               "STRIKEFEED_ROOMS_ADDRESS=" + roomsServer->Address()};
    }

    // Goes from the users to what they use: games, then the test's clients, then the two servers,
    // and last the directory in which all of them keep files.
    void TearDown() override {
        games.clear();
        players.clear();
        roomsServer.reset();
        accountsServer.reset();
        // With an error code the removal does not throw, so a file that cannot be deleted does not
        // fail the test.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // A signed-in account whose session and user name wait in `dataDir` for a game process.
    std::string Account(const std::string& name, const std::string& dataDir) {
        fs::create_directories(dataDir);
        // Keeps its session in the given directory and not in the fixture's, so each account is
        // signed in separately.
        engine::services::AccountsClient client([a = accountsServer->Address()](std::string&) { return a; },
                                                dataDir + "/session.json");
        auto user = client.CreateUser(name + "@example.org", "correct horse battery");
        // EXPECT is used because gtest's ASSERT returns without a value and so cannot stand in a
        // function that returns one.
        EXPECT_TRUE(game_test::AwaitPending(user, client)) << user.Error().message;
        auto ticket = client.RequestTicket();
        EXPECT_TRUE(game_test::AwaitPending(ticket, client)) << ticket.Error().message;
        // The name the game later sends with SyncName comes from here; the tests compare the two.
        std::ofstream(dataDir + "/preferences.json")
            << nlohmann::json{{"version", 1},
                              {"values", {{"Username", {{"type", "string"}, {"value", name}}}}}}
                   .dump();
        return ticket.Value();
    }

    // The test's own client: "hawk", in the room.
    Player& Watcher(const std::string& name) {
        const std::string ticket = Account(name, dir + "/" + name);
        auto p = std::make_unique<Player>(roomsServer->Address(), ticket);
        (*p)->Connect("eu");
        Player* raw = p.get();
        // Must be in the list before the wait below, because Until() works on the clients in that
        // list. The list holds pointers, so the reference returned stays good when more clients
        // are added.
        players.push_back(std::move(p));
        EXPECT_TRUE(Until([&] { return (*raw)->State() == engine::net::ClientState::Connected; }));
        return *raw;
    }
    // Returns as soon as the process has been started, so the caller must wait for it to show up
    // in the room. The name serves as account, user name and data directory and must be unique
    // within a test.
    GameProcess& Game(const std::string& name, const std::string& as = "drone") {
        const std::string data = dir + "/" + name;
        Account(name, data);
        games.push_back(std::make_unique<GameProcess>(data, env, as));
        return *games.back();
    }

    // Hands over all the test's clients, because a condition may look at several of them. Gives
    // false if the time runs out first.
    bool Until(const std::function<bool()>& done, double seconds = 60) {
        std::vector<Player*> all;
        for (auto& p : players)
            all.push_back(p.get());
        return rooms_test::WaitUntil(all, done, seconds);
    }

    // A view of 0 means calls on every object. The list holds all calls received up to now, so
    // tests wait for a total and not for the next call.
    static std::vector<RoomEvent> Calls(const Player& p, const std::string& method, uint32_t view = 0) {
        std::vector<RoomEvent> out;
        for (auto& e : p.Of(Kind::CallArrived))
            if (e.method == method && (view == 0 || e.viewId == view)) out.push_back(e);
        return out;
    }
    // The drones the game clients made, by view id.
    static std::vector<uint32_t> Drones(const Player& p) {
        // These are arrivals in the order received; a drone that has since gone is still listed.
        std::vector<uint32_t> out;
        for (auto& e : p.Of(Kind::ObjectArrived))
            if (e.templateName == "MP-Drone") out.push_back(e.viewId);
        return out;
    }
    static nlohmann::json Preferences(const std::string& dataDir) {
        std::ifstream in(dataDir + "/preferences.json");
        // With exceptions turned off, a missing or half-written file gives a value that is not an
        // object. The tests check is_object() before they look inside.
        return nlohmann::json::parse(in, nullptr, false);
    }

    std::string dir = rooms_test::TempDir("headless-match");
    std::unique_ptr<ListeningProcess> accountsServer, roomsServer;
    std::unique_ptr<engine::services::AccountsClient> accounts;
    std::vector<std::string> env;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::unique_ptr<GameProcess>> games;
};

TEST_F(HeadlessMatchTest, GameClientsSpawnTheirDronesForEveryoneAndTheMatchEndSendsThemHomeWithResults) {
    Player& hawk = Watcher("hawk");
    hawk->CreateRoom(kRoom, {});
    ASSERT_TRUE(Until([&] { return hawk->InRoom(); }));
    // Sets the room's scene before any game process joins.
    hawk->LoadSceneForRoom("Multiplayer 1");

    GameProcess& first = Game("pilot1");
    GameProcess& second = Game("pilot2");
    // The name is what is waited for; the set-up calls are then read without further waiting, so
    // this counts on a drone's set-up arriving no later than its name.
    ASSERT_TRUE(Until([&] { return Drones(hawk).size() == 2 && Calls(hawk, "SyncName").size() == 2; }))
        << first.Output() << second.Output();
    EXPECT_NE(first.Output().find("spawned as a drone"), std::string::npos);

    // Each drone is set up (kamikaze, first warhead) and named after its pilot's account.
    std::set<std::string> names;
    for (uint32_t view : Drones(hawk)) {
        auto setup = Calls(hawk, "SetupUMPDrone", view);
        // Exactly one call is required, which catches a set-up sent twice and also guards the
        // index below.
        ASSERT_EQ(setup.size(), 1u);
        EXPECT_EQ(setup[0].arguments, (std::vector<engine::net::CallArgument>{0, 0}));
        auto name = Calls(hawk, "SyncName", view);
        ASSERT_EQ(name.size(), 1u);
        names.insert(std::get<std::string>(name[0].arguments[0]));
    }
    // Compared as a set, because either process may get its drone into the room first.
    EXPECT_EQ(names, (std::set<std::string>{"pilot1", "pilot2"}));

    // A late joiner is replayed both drones with their set-ups and names.
    Player& owl = Watcher("owl");
    owl->JoinRoom(kRoom);
    ASSERT_TRUE(Until([&] { return Calls(owl, "SyncName").size() == 2; }));
    EXPECT_EQ(Drones(owl).size(), 2u);
    EXPECT_EQ(Calls(owl, "SetupUMPDrone").size(), 2u);

    // hawk is the master: the pools it sends end the match for the owner of every drone it sends them on.
    for (uint32_t view : Drones(hawk))
        hawk->SendCall(view, "SyncTickets", engine::net::CallRecipients::Everyone, {120, 0});
    // ExitCode() is -1 while a process runs, so this waits until both have ended by themselves
    // after the second pool reached 0.
    ASSERT_TRUE(Until([&] { return first.ExitCode() >= 0 && second.ExitCode() >= 0; }))
        << first.Output() << second.Output();
    for (const char* pilot : {"pilot1", "pilot2"}) {
        SCOPED_TRACE(pilot);
        EXPECT_EQ((pilot == std::string("pilot1") ? first : second).ExitCode(), 0);
        // The results are read from the data directory, which outlives the process that wrote
        // them.
        auto prefs = Preferences(dir + "/" + pilot);
        ASSERT_TRUE(prefs.is_object());
        EXPECT_EQ(prefs["values"]["MP_Round_Ended"]["value"], 1);
        // No shot was fired in this match, so the results must be present and zero, not missing.
        EXPECT_EQ(prefs["values"]["Kills"]["value"], 0);
        EXPECT_EQ(prefs["values"]["Deaths"]["value"], 0);
        EXPECT_EQ(prefs["values"]["MP_Money"]["value"], 0);
    }
}

TEST_F(HeadlessMatchTest, WhenTheMasterLeavesAGameClientTakesOverTheCountdown) {
    Player& hawk = Watcher("hawk");
    hawk->CreateRoom(kRoom, {});
    ASSERT_TRUE(Until([&] { return hawk->InRoom(); }));
    hawk->LoadSceneForRoom("Multiplayer 1");
    Player& owl = Watcher("owl");
    owl->JoinRoom(kRoom);
    GameProcess& first = Game("pilot1");
    // Waiting for pilot1's drone before starting pilot2 fixes the order in the room as hawk, owl,
    // pilot1, pilot2, and the next master is chosen by that order.
    ASSERT_TRUE(Until([&] { return Drones(owl).size() == 1 && Calls(owl, "SyncName").size() == 1; }))
        << first.Output();
    GameProcess& second = Game("pilot2");
    ASSERT_TRUE(Until([&] { return Drones(owl).size() == 2; })) << second.Output();
    // pilot1 is already in the match and still sends no tickets, so a game client counts only
    // while it is master.
    EXPECT_TRUE(Calls(owl, "SyncTickets").empty()) << "the test's master does not count";

    // The next master is the longest in the room after hawk: owl, a plain client that never counts. Once
    // owl goes too, pilot1 is master and counts down from the 900 it started with.
    hawk->LeaveRoom();
    ASSERT_TRUE(Until([&] { return owl->IsMaster(); }));
    // Joins before owl leaves, so that it receives the countdown from its first tick, and after
    // both pilots, so that it is not the next master itself.
    Player& kite = Watcher("kite");
    kite->JoinRoom(kRoom);
    ASSERT_TRUE(Until([&] { return kite->InRoom(); }));
    owl->LeaveRoom();
    // Four calls are two ticks, each sent once for each of the two drones.
    ASSERT_TRUE(Until([&] { return Calls(kite, "SyncTickets").size() >= 4; })) << first.Output();
    const int newMaster = kite->Room().masterActor;
    std::vector<int> pools;
    for (auto& e : Calls(kite, "SyncTickets")) {
        // Every tick must come from the one master; a second client counting as well would show up
        // as another sender.
        EXPECT_EQ(e.sender, newMaster);
        // The second argument is the pool that the countdown lowers.
        pools.push_back(std::get<int>(e.arguments[1]));
    }
    // One second, one ticket: each tick goes out on both drones.
    EXPECT_EQ(std::vector<int>(pools.begin(), pools.begin() + 4), (std::vector<int>{899, 899, 898, 898}));
}

TEST_F(HeadlessMatchTest, ASoldierClientSpawnsASoldierNamedAfterItsAccountAndLeavesWhenTheMatchEnds) {
    Player& hawk = Watcher("hawk");
    hawk->CreateRoom(kRoom, {});
    ASSERT_TRUE(Until([&] { return hawk->InRoom(); }));
    hawk->LoadSceneForRoom("Multiplayer 1");
    GameProcess& soldier = Game("grunt", "soldier");
    // Collects view ids as Drones() does, but for the soldier's template.
    auto soldiers = [&] {
        std::vector<uint32_t> out;
        for (auto& e : hawk.Of(Kind::ObjectArrived))
            if (e.templateName == "MP-Soldier") out.push_back(e.viewId);
        return out;
    };
    // The size is tested first, so soldiers()[0] is read only when there is one.
    ASSERT_TRUE(Until([&] {
        return soldiers().size() == 1 && !Calls(hawk, "SyncName", soldiers()[0]).empty();
    })) << soldier.Output();
    EXPECT_NE(soldier.Output().find("spawned as a soldier"), std::string::npos);
    const uint32_t view = soldiers()[0];
    auto setup = Calls(hawk, "SetupMPSoldier", view);
    ASSERT_EQ(setup.size(), 1u);
    EXPECT_EQ(setup[0].arguments, (std::vector<engine::net::CallArgument>{0}));
    EXPECT_EQ(std::get<std::string>(Calls(hawk, "SyncName", view)[0].arguments[0]), "grunt");
    // The role given on the command line decides what is spawned, so no drone may appear beside
    // the soldier.
    EXPECT_TRUE(Drones(hawk).empty());

    // Here the first pool is the empty one, while the drone test empties the second: either
    // reaching 0 ends the match. It is sent on the soldier's own view, so the call reaches the
    // object that its process owns.
    hawk->SendCall(view, "SyncTickets", engine::net::CallRecipients::Everyone, {0, 300});
    ASSERT_TRUE(Until([&] { return soldier.ExitCode() >= 0; })) << soldier.Output();
    EXPECT_EQ(soldier.ExitCode(), 0);
    auto prefs = Preferences(dir + "/grunt");
    ASSERT_TRUE(prefs.is_object());
    EXPECT_EQ(prefs["values"]["MP_Round_Ended"]["value"], 1);
}

}  // namespace
