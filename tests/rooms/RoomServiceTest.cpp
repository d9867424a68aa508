// The room service's lobby and rooms, with a real strikefeed-rooms process and real clients on loopback.
#include <gtest/gtest.h>

#include "tests/rooms/RoomsFixture.h"

namespace rooms_test {
namespace {

using engine::net::CallRecipients;
using engine::net::RoomEvent;
using engine::net::RoomRefusal;
using engine::net::RoomSettings;
using K = RoomEvent::Kind;

// Googletest builds a new fixture for each test, so each one gets its own server process and
// directory, and rooms from one test cannot show up in another's lobby.
class RoomService : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir("service");
        server_ = std::make_unique<RoomsServer>(signer_, dir_);
    }
    // Clients go first, then the server they are connected to, and last the directory that the
    // server was given.
    void TearDown() override {
        players_.clear();
        server_.reset();
        std::filesystem::remove_all(dir_);
    }
    // A signed-in player connected to `region` and browsing its lobby.
    Player& InLobby(const std::string& name, const std::string& region = "eu") {
        // The vector holds pointers, so the Player references returned here stay valid when a
        // later call makes it grow.
        players_.push_back(std::make_unique<Player>(server_->Address(), signer_.Ticket("uid-" + name, name)));
        Player& p = *players_.back();
        p->Connect(region);
        // Entering the lobby waits for the connection to be complete. Only this player is passed
        // to the wait; the others are not needed for it.
        EXPECT_TRUE(WaitUntil({&p}, [&] { return p->State() == engine::net::ClientState::Connected; }))
            << name << " never got into the room service";
        p->EnterLobby();
        EXPECT_TRUE(WaitUntil({&p}, [&] { return p->InLobby(); })) << name << " never reached the lobby";
        return p;
    }
    // Built afresh on each call, because a test may add players between waits.
    std::vector<Player*> All() {
        std::vector<Player*> out;
        for (auto& p : players_)
            out.push_back(p.get());
        return out;
    }
    bool Wait(const std::function<bool()>& done) { return WaitUntil(All(), done); }
    // A failed ASSERT here returns from this helper only, and the test body carries on after it.
    void Create(Player& p, const std::string& room, RoomSettings settings) {
        p->CreateRoom(room, settings);
        ASSERT_TRUE(Wait([&] { return p->InRoom(); })) << "the room \"" << room << "\" was never made";
    }

    TicketSigner signer_;
    std::string dir_;
    std::unique_ptr<RoomsServer> server_;
    std::vector<std::unique_ptr<Player>> players_;
};

// MapName is named for the lobby and Mode is not. The listing test depends on that difference to
// show that unlisted properties stay inside the room.
RoomSettings Settings(int maxPlayers, std::string password = "") {
    RoomSettings s;
    s.maxPlayers = maxPlayers;
    s.properties = {{"MapName", "Multiplayer 1"}, {"Mode", "tickets"}};
    s.lobbyProperties = {"MapName"};
    s.password = std::move(password);
    return s;
}

TEST_F(RoomService, ACreatedRoomIsListedAndJoinedWithActorNumbersAndTheCreatorAsMaster) {
    Player& browser = InLobby("browser");
    Player& host = InLobby("host");
    Player& guest = InLobby("guest");
    Create(host, "Alpha", Settings(4));
    ASSERT_TRUE(
        Wait([&] { return guest->LobbyRooms().count("Alpha") && browser->LobbyRooms().count("Alpha"); }));
    // These checks run before the guest joins, while the creator is the only player counted.
    const auto& listed = guest->LobbyRooms().at("Alpha");
    EXPECT_EQ(listed.playerCount, 1);
    EXPECT_EQ(listed.maxPlayers, 4);
    EXPECT_FALSE(listed.isLocked);
    EXPECT_EQ(listed.Property("MapName"), "Multiplayer 1");
    EXPECT_EQ(listed.properties.count("Mode"), 0u) << "a property not named lobby-visible reached the lobby";

    guest->JoinRoom("Alpha");
    // The host's member list is part of the condition because the arrival event read from the host
    // below comes with it. The guest being in the room does not show that the host has heard yet.
    ASSERT_TRUE(Wait([&] { return guest->InRoom() && host->Room().members.size() == 2; }));
    // Actor numbers count up from 1 in order of entry, and the creator is the first.
    EXPECT_EQ(host->LocalActor(), 1);
    EXPECT_EQ(guest->LocalActor(), 2);
    EXPECT_TRUE(host->IsMaster());
    EXPECT_FALSE(guest->IsMaster());
    EXPECT_EQ(guest->Room().masterActor, 1);
    EXPECT_EQ(guest->Room().properties.at("Mode"), "tickets") << "members see every property";
    ASSERT_EQ(guest->Room().members.size(), 2u);
    EXPECT_EQ(guest->Room().members[0].nickname, "host") << "the nickname is the ticket's user name";
    // One arrival, the guest's: the host gets none for itself.
    auto arrivals = host.Of(K::MemberArrived);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].member.actorNumber, 2);
    EXPECT_EQ(arrivals[0].member.nickname, "guest");
    // The browser never joined, so its count can only have changed through a lobby update.
    ASSERT_TRUE(Wait([&] { return browser->LobbyRooms().at("Alpha").playerCount == 2; }))
        << "the lobby never heard that a second player came";
}

TEST_F(RoomService, TheLastPlayerLeavingRemovesTheRoomFromTheLobby) {
    Player& browser = InLobby("browser");
    Player& host = InLobby("host");
    Create(host, "Short-lived", Settings(4));
    ASSERT_TRUE(Wait([&] { return browser->LobbyRooms().count("Short-lived") == 1; }));
    // Drops the updates that announced the room, so that the one counted below is the removal.
    browser.events.clear();
    host->LeaveRoom();
    ASSERT_TRUE(Wait([&] { return browser->LobbyRooms().empty(); }));
    auto updates = browser.Of(K::RoomListChanged);
    ASSERT_EQ(updates.size(), 1u);
    ASSERT_EQ(updates[0].rooms.size(), 1u) << "the update carries only the removed room";
    EXPECT_TRUE(updates[0].rooms[0].removed);
    EXPECT_EQ(updates[0].rooms[0].name, "Short-lived");
    // The host calls only LeaveRoom, never EnterLobby again, and still has to end up in the lobby.
    ASSERT_TRUE(Wait([&] { return host->InLobby(); })) << "leaving a room goes back to the lobby";
}

TEST_F(RoomService, APasswordIsCheckedByTheServerAndNeverShownToTheLobby) {
    Player& browser = InLobby("browser");
    Player& host = InLobby("host");
    Player& guest = InLobby("guest");
    Create(host, "Locked", Settings(8, "hunter2"));
    ASSERT_TRUE(Wait([&] { return browser->LobbyRooms().count("Locked") == 1; }));
    const auto& listed = browser->LobbyRooms().at("Locked");
    EXPECT_TRUE(listed.isLocked);
    for (auto& [key, value] : listed.properties)
        EXPECT_EQ(value.find("hunter2"), std::string::npos) << "the lobby can read the password in " << key;

    struct Case {
        std::string typed;
        bool enters;
    };
    // The wrong guesses are an empty one, one letter short and one differing in case. The right
    // password has to come last, because it puts the guest in the room and ends the refusals.
    for (const Case& c :
         {Case{"", false}, Case{"hunter", false}, Case{"Hunter2", false}, Case{"hunter2", true}}) {
        // Without clearing, the refusal from the previous round would satisfy the wait before the
        // new answer came.
        guest.events.clear();
        guest->JoinRoom("Locked", c.typed);
        // Waiting for either outcome lets a wrongly admitted guest fail on the check below, with
        // the password named, instead of on a timeout.
        ASSERT_TRUE(Wait([&] { return guest.Saw(K::JoinRefused) || guest.Saw(K::RoomEntered); }))
            << "no answer to the password \"" << c.typed << "\"";
        EXPECT_EQ(guest->InRoom(), c.enters) << "the password \"" << c.typed << "\"";
        if (!c.enters) {
            EXPECT_EQ(guest.Of(K::JoinRefused)[0].refusal, RoomRefusal::WrongPassword);
        }
    }
}

TEST_F(RoomService, AFullRoomRefusesTheNextPlayerAndAClosedOneEveryone) {
    Player& host = InLobby("host");
    Player& second = InLobby("second");
    Player& third = InLobby("third");
    // The limit of 2 includes the creator, so the second player fills the room.
    Create(host, "Pair", Settings(2));
    second->JoinRoom("Pair");
    ASSERT_TRUE(Wait([&] { return second->InRoom(); }));
    third->JoinRoom("Pair");
    ASSERT_TRUE(Wait([&] { return third.Saw(K::JoinRefused); }));
    EXPECT_EQ(third.Of(K::JoinRefused)[0].refusal, RoomRefusal::RoomFull);

    // Freeing a place first makes the next refusal mean something: with one player of two, it can
    // only be about the room being closed.
    second->LeaveRoom();
    host->SetRoomFlags(false, true);
    // Both changes must have taken effect before the third player tries again, or the answer could
    // still be about a full room.
    ASSERT_TRUE(Wait([&] { return !second->InRoom() && !host->Room().isOpen; }));
    third.events.clear();
    third->JoinRoom("Pair");
    ASSERT_TRUE(Wait([&] { return third.Saw(K::JoinRefused); }));
    EXPECT_EQ(third.Of(K::JoinRefused)[0].refusal, RoomRefusal::RoomClosed);
    third.events.clear();
    // Same code path, but with a name that was never created, which must get a refusal of its own.
    third->JoinRoom("Nowhere");
    ASSERT_TRUE(Wait([&] { return third.Saw(K::JoinRefused); }));
    EXPECT_EQ(third.Of(K::JoinRefused)[0].refusal, RoomRefusal::NoSuchRoom);
}

TEST_F(RoomService, TheMasterRoleGoesToTheLongestPresentPlayerWhenTheMasterLeaves) {
    Player& first = InLobby("first");
    Player& second = InLobby("second");
    Player& third = InLobby("third");
    Create(first, "Relay", Settings(4));
    second->JoinRoom("Relay");
    // Waiting here fixes the order of entry. The second player is actor 2 and has been present
    // longer than the third when the master leaves.
    ASSERT_TRUE(Wait([&] { return second->InRoom(); }));
    third->JoinRoom("Relay");
    ASSERT_TRUE(Wait([&] { return third->InRoom() && second->Room().members.size() == 3; }));

    first->LeaveRoom();
    // The new master knows its role, and the third player's copy of the room names the same actor,
    // 2.
    ASSERT_TRUE(Wait([&] { return second->IsMaster() && third->Room().masterActor == 2; }));
    // Exactly one handover is announced, even though the master both left and was replaced.
    ASSERT_EQ(third.Of(K::MasterHandedOver).size(), 1u);
    EXPECT_EQ(third.Of(K::MasterHandedOver)[0].member.nickname, "second");

    // A master that vanishes without a word hands over too, once the server notices.
    second->Disconnect();
    // The third player is the only one left, so the role has nobody else to go to, and the member
    // who vanished must be gone from the list too.
    ASSERT_TRUE(Wait([&] { return third->IsMaster(); }));
    EXPECT_EQ(third->Room().members.size(), 1u);
}

TEST_F(RoomService, OnlyAValidTicketForAServedRegionGetsIn) {
    struct Case {
        const char* what;
        std::string ticket;
        std::string region;
        RoomRefusal refusal;
    };
    // This signer has a key of its own that the server was not started with, so its tickets are
    // well formed but do not verify.
    TicketSigner stranger;
    // Each case has one thing wrong. The unknown region comes with a good ticket, so the refusal
    // has to be about the region and not the ticket.
    std::vector<Case> cases = {
        {"an expired ticket", signer_.Ticket("uid-late", "late", -100), "eu", RoomRefusal::BadTicket},
        {"a ticket signed by another key", stranger.Ticket("uid-x", "x"), "eu", RoomRefusal::BadTicket},
        {"no ticket at all", "not-a-ticket", "eu", RoomRefusal::BadTicket},
        {"an unknown region", signer_.Ticket("uid-y", "y"), "moon", RoomRefusal::RegionNotServed},
    };
    for (auto& c : cases) {
        // Made directly and not through InLobby, which expects the connection to succeed. Each
        // player lives for one round of the loop.
        Player p(server_->Address(), c.ticket);
        p->Connect(c.region);
        ASSERT_TRUE(WaitUntil({&p}, [&] { return p.Saw(K::ConnectFailed); })) << c.what << " got no answer";
        EXPECT_EQ(p.Of(K::ConnectFailed)[0].refusal, c.refusal) << c.what;
        EXPECT_FALSE(p->IsConnected()) << c.what;
    }
}

TEST_F(RoomService, RegionsHaveLobbiesOfTheirOwn) {
    Player& europe = InLobby("europe", "eu");
    Player& asia = InLobby("asia", "asia");
    Player& host = InLobby("host", "asia");
    Create(host, "Tokyo", Settings(4));
    // Once the other Asian player lists the room it is known to be public, so the empty European
    // list at the end is not just a matter of the host being slow.
    ASSERT_TRUE(Wait([&] { return asia->LobbyRooms().count("Tokyo") == 1; }));
    // The room is hidden from the other region's list and also cannot be joined there by its exact
    // name.
    europe->JoinRoom("Tokyo");
    ASSERT_TRUE(Wait([&] { return europe.Saw(K::JoinRefused); }));
    EXPECT_TRUE(europe->LobbyRooms().empty());
}

}  // namespace
}  // namespace rooms_test
