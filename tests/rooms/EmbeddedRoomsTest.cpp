// The game's own room server: with no address configured, the first game to connect starts
// strikefeed-rooms on loopback with the accounts service's ticket key, a second game with the same data
// directory meets it there, and the server stops when the game that started it goes.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include "engine/net/RoomsSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/services/AccountsClient.h"
#include "tests/rooms/RoomsFixture.h"

namespace rooms_test {
namespace {

using engine::net::RoomEvent;
using K = RoomEvent::Kind;

struct Window {
    Window(const std::string& accountsAddress, const std::string& dataDir, const std::string& who)
        : accounts([accountsAddress](std::string&) { return accountsAddress; },
                   dataDir + "/session-" + who + ".json") {
        runtime = std::make_unique<engine::Runtime>();
        auto system = std::make_unique<engine::net::RoomsSystem>(*runtime, dataDir, "", &accounts);
        rooms = system.get();
        runtime->AddSystem(std::move(system));
    }
    ~Window() { runtime.reset(); }  // the room system (and the server it started) before the accounts client
    engine::services::AccountsClient accounts;
    std::unique_ptr<engine::Runtime> runtime;
    engine::net::RoomsSystem* rooms = nullptr;
};

bool Frames(const std::vector<Window*>& windows, const std::function<bool()>& done, double seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        for (Window* w : windows) {
            w->accounts.DispatchEvents();
            w->runtime->Frame(1.0f / 60.0f);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(EmbeddedRooms, TwoGamesOnOneMachineMeetInTheRoomServerTheFirstOneStarted) {
    std::string dir = TempDir("embedded");
    {
        rooms::ListeningProcess accounts(
            {STRIKEFEED_ACCOUNTS_SERVER, "--listen", "127.0.0.1:0", "--data-dir", dir + "/accounts"},
            dir + "/accounts.log");
        auto first = std::make_unique<Window>(accounts.Address(), dir, "first");
        Window second(accounts.Address(), dir, "second");

        // Not signed in: no ticket, no entry, and no room server started for nothing (the menu connects
        // on every start, signed in or not).
        first->rooms->Client().Connect("eu");
        ASSERT_TRUE(Frames({first.get()}, [&] { return !first->rooms->Client().IsConnected(); }));
        EXPECT_FALSE(std::filesystem::exists(dir + "/rooms/server.json"));

        auto a = first->accounts.CreateUser("first@example.com", "correct horse 1");
        auto b = second.accounts.CreateUser("second@example.com", "correct horse 2");
        ASSERT_TRUE(Frames({first.get(), &second}, [&] { return a.IsDone() && b.IsDone(); }));
        ASSERT_FALSE(a.Failed()) << a.Error().message;
        ASSERT_FALSE(b.Failed()) << b.Error().message;

        auto& host = first->rooms->Client();
        auto& guest = second.rooms->Client();
        host.Connect("za");
        ASSERT_TRUE(Frames({first.get(), &second}, [&] {
            return host.State() == engine::net::ClientState::Connected;
        })) << "the game's own room server did not let a signed-in player in";
        guest.Connect("za");
        ASSERT_TRUE(Frames({first.get(), &second},
                           [&] { return guest.State() == engine::net::ClientState::Connected; }));
        guest.EnterLobby();
        host.CreateRoom("Living Room", {});
        ASSERT_TRUE(Frames({first.get(), &second}, [&] {
            return guest.LobbyRooms().count("Living Room") == 1;
        })) << "the second game did not meet the first in its server";

        std::ifstream in(dir + "/rooms/server.json");
        int pid = nlohmann::json::parse(in).value("pid", 0);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, 0), 0);
        first.reset();
        EXPECT_NE(kill(pid, 0), 0) << "the room server outlived the game that started it";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rooms_test
