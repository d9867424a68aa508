// The menu's multiplayer screen against a real strikefeed-rooms process on loopback: the room list as the
// lobby changes, locked and full rooms, creating a room from the screen, and the region the client ends in.
// The other players are plain room clients.
#include <gtest/gtest.h>

#include "Scripts/multiplayer/Launcher.h"
#include "Scripts/multiplayer/MPMenu.h"
#include "Scripts/multiplayer/RoomListItem.h"
#include "Scripts/shared/Vocabulary.h"
#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/net/RoomsSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextLabel.h"
#include "tests/rooms/RoomsFixture.h"
#include "tests/support/GameRuntime.h"

namespace {

using namespace engine;
using rooms_test::Player;

// Runs the menu as one client of a rooms server while further clients play the other people in the
// lobby. The fixture starts the server and gives the runtime a RoomsSystem that connects to it
// with a ticket from the same signer; OpenMenu then loads the scene and waits for the lobby.
// Changes arrive over the network, so the tests wait with Until, which advances the menu's frames
// and the other players' events together, before they check the list, the screens or the client's
// state.
constexpr const char* kRooms = "/Menu Canvas/Multiplayer/Join Page/Rooms";

class LobbyRoomsTest : public ::testing::Test {
protected:
    // The scene is left to OpenMenu, so that a test can first put rooms on the server or choose
    // the region the menu starts with.
    LobbyRoomsTest() : server(signer, dir) {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        game_test::InstallSystems(rt, data.Path());
        const std::string address = server.Address();
        // The first callback holds its own copy of the address. The second reaches the signer
        // through the fixture, which works because the signer is declared before the runtime and
        // so outlives it.
        rt.AddSystem(std::make_unique<net::RoomsSystem>(
            rt, [address](const std::string&, std::string&) { return address; },
            [this](std::string&) { return signer.Ticket("u-menu", "falcon"); }));
        app::RegisterAllComponents(rt.Types());
    }

    // The menu scene up to its first frame; `region` is the drop-down's choice as the scene starts.
    void OpenMenu(int region = 0) {
        std::vector<ContentError> errors;
        ASSERT_TRUE(rt.LoadSceneNow("Menu", &errors)) << (errors.empty() ? "" : errors.front().Text());
        // Written between the load and the first frame, so the scene begins with this choice
        // instead of seeing it change later, as it does with SetValue in the region test.
        Find("/Menu Canvas/Multiplayer/Region/Choice")->Get<ui::Dropdown>()->value = region;
        rt.RunFrames(1);
        launcher = game::Launcher::Instance();
        ASSERT_NE(launcher, nullptr);
        ASSERT_TRUE(Until([&] { return Client().InLobby(); })) << "the menu never reached the lobby";
    }

    net::RoomClient& Client() { return *net::Rooms(rt); }
    SceneObject* Find(const std::string& path) { return rt.GetScene().Find(path); }

    // Runs the menu's frames and the other players' events until `done` holds (false after 10 s).
    template <class Done>
    bool Until(Done done, double seconds = 10) {
        return game_test::RunFramesUntil(
            rt,
            [&] {
                // The other players' events are dispatched here and nowhere else in this file, so
                // their state moves on only during an Until. Dispatching before `done` lets the
                // condition see the newest state.
                for (Player* p : others)
                    (*p)->DispatchEvents();
                return done();
            },
            seconds);
    }

    // Connects a player, waits, then enters the lobby and waits again, since each step needs the
    // one before it. The player lives on the heap, so the returned reference stays valid while
    // `owned` grows.
    Player& Other(const std::string& name, const std::string& region = "eu") {
        auto p = std::make_unique<Player>(server.Address(), signer.Ticket("u-" + name, name));
        (*p)->Connect(region);
        Player* raw = p.get();
        owned.push_back(std::move(p));
        // Has to come before the first wait: Until dispatches events only for players in this
        // list.
        others.push_back(raw);
        EXPECT_TRUE(Until([&] { return (*raw)->State() == net::ClientState::Connected; })) << name;
        (*raw)->EnterLobby();
        EXPECT_TRUE(Until([&] { return (*raw)->InLobby(); })) << name;
        return *raw;
    }
    Player& Host(const std::string& name, const std::string& room, int maxPlayers,
                 const std::string& password = "") {
        Player& p = Other(name);
        net::RoomSettings settings;
        settings.maxPlayers = maxPlayers;
        settings.properties = {{"MapName", "MULTIPLAYER 1"}};
        // Names MapName for the lobby as well, where the menu's room lines take their map text
        // from.
        settings.lobbyProperties = {"MapName"};
        settings.password = password;
        p->CreateRoom(room, settings);
        EXPECT_TRUE(Until([&] { return p->InRoom(); })) << room;
        return p;
    }
    void Join(Player& p, const std::string& room) {
        p->JoinRoom(room);
        EXPECT_TRUE(Until([&] { return p->InRoom(); })) << p->Nickname() << " into " << room;
    }

    // The room list lines on screen, by room name.
    std::map<std::string, game::RoomListItem*> Lines() {
        std::map<std::string, game::RoomListItem*> lines;
        // A line on its way out can still be a child of the list, and counting it would keep a
        // closed room alive. The pointers are good only while the list stands, so tests call this
        // again after running frames.
        for (const auto& child : Find(kRooms)->Children())
            if (auto* item = child->Get<game::RoomListItem>(); item && !child->IsDestroying())
                lines[item->info.name] = item;
        return lines;
    }
    // An empty handle gives "?", which fails the comparison instead of crashing the test.
    std::string Text(const Handle<ui::TextLabel>& label) { return label.Get() ? label->text : "?"; }

    // Declaration order is a rule here: the signer and directory must exist before the server that
    // takes them, and the data directory before the runtime. Destruction runs backwards, so the
    // players go first, then the runtime, then the server.
    rooms_test::TicketSigner signer;
    std::string dir = rooms_test::TempDir("lobby");
    rooms_test::RoomsServer server;
    game_test::TempDataDir data{"lobby"};
    Runtime rt{game_test::HeadlessOptions(data.Path())};
    game::Launcher* launcher = nullptr;
    std::vector<std::unique_ptr<Player>> owned;
    std::vector<Player*> others;
};

TEST_F(LobbyRoomsTest, TheListShowsEveryOpenRoomWithItsCountMapAndLockAndDropsRoomsThatGo) {
    OpenMenu();
    Player& hawk = Host("hawk", "Open Field", 16);
    Host("owl", "Locked Yard", 4, "hunter2");
    // Waits for both lines at once; no frame runs between the copy below and the last use of its
    // pointers.
    ASSERT_TRUE(Until([&] { return Lines().size() == 2; }));
    auto lines = Lines();
    game::RoomListItem* open = lines["Open Field"];
    EXPECT_EQ(Text(open->text), "Open Field");
    EXPECT_EQ(Text(open->players), "1/16");
    EXPECT_EQ(Text(open->map), "MULTIPLAYER 1");
    EXPECT_FALSE(open->lockKey->ActiveSelf());
    game::RoomListItem* locked = lines["Locked Yard"];
    EXPECT_EQ(Text(locked->players), "1/4");
    EXPECT_TRUE(locked->lockKey->ActiveSelf());
    EXPECT_FALSE(Find("/Menu Canvas/Multiplayer/Join Page/Empty")->ActiveSelf());

    // The last player out removes the room; the update that says so leaves only the other one listed.
    hawk->LeaveRoom();
    ASSERT_TRUE(Until([&] { return Lines().size() == 1; }));
    EXPECT_EQ(Lines().begin()->first, "Locked Yard");
}

TEST_F(LobbyRoomsTest, ALockedRoomTakesOnlyItsPasswordAndTheMenuFollowsItsScene) {
    OpenMenu();
    Player& owl = Host("owl", "Locked Yard", 4, "hunter2");
    owl->LoadSceneForRoom("Multiplayer 1");
    ASSERT_TRUE(Until([&] { return Lines().count("Locked Yard") == 1; }));
    Lines()["Locked Yard"]->OnClick();
    ASSERT_TRUE(Find("/Menu Canvas/MP Password")->ActiveSelf());

    auto* field = Find("/Menu Canvas/MP Password/Password")->Get<ui::TextInput>();
    field->SetText("hunter3");
    launcher->TryJoining();
    // The emptied field is the sign that the refusal has arrived, so the checks after it do not
    // merely run ahead of the answer.
    ASSERT_TRUE(Until([&] { return field->text.empty(); })) << "a wrong password empties the field";
    EXPECT_FALSE(Client().InRoom());
    EXPECT_TRUE(Find("/Menu Canvas/MP Password")->ActiveSelf()) << "the screen stays for another try";

    field->SetText("hunter2");
    launcher->TryJoining();
    ASSERT_TRUE(game_test::WaitForScene(rt, "Multiplayer 1")) << "the joiner follows the master's scene";
    EXPECT_EQ(Client().Room().name, "Locked Yard");
    EXPECT_EQ(Client().Room().members.size(), 2u);
}

TEST_F(LobbyRoomsTest, AFullRoomSaysSoAndARoomWithFreePlacesUnderItsOwnLimitIsJoined) {
    OpenMenu();
    Player& first = Host("p0", "Duo", 2);
    Join(Other("p1"), "Duo");
    Host("q0", "Big", 16);
    // Eight joiners and the host make nine.
    for (int i = 1; i < 9; ++i)
        Join(Other("q" + std::to_string(i)), "Big");
    ASSERT_TRUE(Until([&] {
        auto lines = Lines();
        // The counts are tested first because operator[] on a missing name would insert a null
        // line and then dereference it.
        return lines.count("Duo") && lines.count("Big") && lines["Duo"]->currentPlayers == 2 &&
               lines["Big"]->currentPlayers == 9;
    }));
    (void)first;

    Lines()["Duo"]->OnClick();
    EXPECT_TRUE(Find("/Menu Canvas/MP Full")->ActiveSelf());
    // Gives a join that should not have started a few frames to show itself.
    rt.RunFrames(3);
    EXPECT_FALSE(Client().InRoom());
    // Closes the notice, so that finding it hidden after the click on "Big" says something about
    // that room.
    launcher->FullScreenOff();

    // 9 of 16: a fixed limit of 10 would call this room full.
    EXPECT_EQ(Text(Lines()["Big"]->players), "9/16");
    Lines()["Big"]->OnClick();
    EXPECT_FALSE(Find("/Menu Canvas/MP Full")->ActiveSelf());
    ASSERT_TRUE(Until([&] { return Client().InRoom(); }));
    EXPECT_EQ(Client().Room().members.size(), 10u);
}

TEST_F(LobbyRoomsTest, CreatingARoomLoadsTheMatchAndOthersSeeItLockedWithoutItsPassword) {
    OpenMenu();
    Player& hawk = Other("hawk");
    Find("/Menu Canvas/Multiplayer/Create Page/Room Name")->Get<ui::TextInput>()->SetText("Night Raid");
    Find("/Menu Canvas/Multiplayer/Create Page/Password")->Get<ui::TextInput>()->SetText("pw-123");
    auto* menu = Find("/Multiplayer")->Get<game::MPMenu>();
    menu->ChangeMaxPlayers(+2);  // 12
    launcher->CreateRoom();
    launcher->CreateRoom();  // a second press while the first is under way does nothing
    EXPECT_TRUE(launcher->multiStartBlocker);
    ASSERT_TRUE(game_test::WaitForScene(rt, "Multiplayer 1"));
    EXPECT_TRUE(Client().IsMaster());

    ASSERT_TRUE(Until([&] { return hawk->LobbyRooms().size() == 1; }));
    // The wait above ends as soon as one room is listed. Ten more frames leave time for a second
    // room to appear if the repeated press had made one.
    rt.RunFrames(10);
    EXPECT_EQ(hawk->LobbyRooms().size(), 1u);
    const net::RoomListing& listed = hawk->LobbyRooms().begin()->second;
    EXPECT_EQ(listed.name, "Night Raid");
    EXPECT_EQ(listed.maxPlayers, 12);
    EXPECT_EQ(listed.playerCount, 1);
    EXPECT_TRUE(listed.isLocked);
    EXPECT_EQ(listed.Property("MapName"), "MULTIPLAYER 1");
    // Others learn that the room is locked, but the password may appear neither under its own key
    // nor inside the value of another property.
    EXPECT_EQ(listed.properties.count("Password"), 0u);
    for (const auto& [key, value] : listed.properties)
        EXPECT_EQ(value.find("pw-123"), std::string::npos) << key;

    // Joining with the typed password shows that the room was really created with it, not just
    // marked as locked.
    hawk->JoinRoom("Night Raid", "pw-123");
    ASSERT_TRUE(Until([&] { return hawk->InRoom(); }));
    EXPECT_EQ(hawk->Room().scene, "Multiplayer 1");
}

TEST_F(LobbyRoomsTest, TheClientEndsInTheRegionTheDropDownShows) {
    Other("hawk", "asia");
    Host("owl", "Euro Room", 8);
    // The scene starts the drop-down on ASIA: the first frame's connect and the region switch race.
    OpenMenu(3);
    ASSERT_TRUE(Until([&] { return Client().Region() == "asia" && Client().InLobby(); }));
    // Reaching Asia once is not enough; the extra frames would expose a late result of the first
    // connect pulling the client back.
    rt.RunFrames(30);
    EXPECT_EQ(Client().Region(), "asia");
    EXPECT_TRUE(Lines().empty()) << "a room in Europe is not listed in Asia";

    Find("/Menu Canvas/Multiplayer/Region/Choice")->Get<ui::Dropdown>()->SetValue(0);
    // Region, lobby and list are tested in one condition, so the single line counted belongs to
    // the lobby in Europe and not to a moment during the switch.
    ASSERT_TRUE(
        Until([&] { return Client().Region() == "eu" && Client().InLobby() && Lines().size() == 1; }));
    EXPECT_EQ(Lines().begin()->first, "Euro Room");
}

}  // namespace
