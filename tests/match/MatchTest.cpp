// The match in "Multiplayer 1" against a real strikefeed-rooms process on loopback. The game runtime is
// one client; plain room clients play the other players, sending and receiving the calls a game client
// would. Every wait is on an event with a deadline.
#include <gtest/gtest.h>

#include <filesystem>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/multiplayer/DroneUniversalMP.h"
#include "Scripts/multiplayer/Drone_MP.h"
#include "Scripts/multiplayer/GameManager.h"
#include "Scripts/multiplayer/Grenade_MP.h"
#include "Scripts/multiplayer/KamikazeMP.h"
#include "Scripts/multiplayer/KillFeedElementMP.h"
#include "Scripts/multiplayer/RocketMP.h"
#include "Scripts/multiplayer/StatsScript.h"
#include "Scripts/shared/Vocabulary.h"
#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/net/RoomsSystem.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereShape.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "tests/rooms/RoomsFixture.h"
#include "tests/support/GameRuntime.h"

namespace {

using namespace engine;
using rooms_test::Player;
using Kind = net::RoomEvent::Kind;

// The hosting and joining helpers share this one name, so a player who joins lands in whichever
// room the test made, whoever made it.
constexpr const char* kRoom = "Night Raid";

// Runs one game as falcon next to any number of plain players. A test calls HostMatch, or HostedBy
// followed by JoinHostedMatch, before it touches manager, because those helpers are what set it.
// ASSERT in a helper needs a void return type, so helpers that return a value use EXPECT or leave
// the check to their caller.
class MatchTest : public ::testing::Test {
protected:
    MatchTest() : server(signer, dir) {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        game_test::InstallSystems(rt, data.Path());
        // The address is copied into the lambda by value, because this local is gone once the
        // constructor returns while the rooms system keeps the callback. The ticket callback
        // reaches the signer through this instead, which holds because the fixture outlives rt.
        const std::string address = server.Address();
        rt.AddSystem(std::make_unique<net::RoomsSystem>(
            rt, [address](const std::string&, std::string&) { return address; },
            [this](std::string&) { return signer.Ticket("u-falcon", "falcon"); }));
        app::RegisterAllComponents(rt.Types());
    }

    ~MatchTest() override {
        // The overload that takes an error_code reports a failed removal through it instead of
        // throwing, and an exception leaving a destructor would end the whole test process.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    net::RoomClient& Client() { return *net::Rooms(rt); }

    // Runs game frames until done() holds or the deadline passes, and returns false in the second
    // case, so callers wrap it in an assertion. Done is tried again on every pass, so it has to be
    // cheap and safe to repeat.
    template <class Done>
    bool Until(Done done, double seconds = 10) {
        return game_test::RunFramesUntil(
            rt,
            [&] {
                // The other players are not part of the runtime, so their events are pumped here,
                // ahead of the check. Without this their recorded calls would not grow, and a
                // condition on what hawk has heard would run into its deadline. Code that only
                // calls RunFrames or WaitForScene has to dispatch for them itself.
                for (Player* p : others)
                    (*p)->DispatchEvents();
                return done();
            },
            seconds);
    }

    // Returns a connected player who is in no room yet. The reference stays valid when further
    // players are added, because owned holds pointers: growing the vector moves the pointers and
    // leaves the Player objects where they are.
    Player& Other(const std::string& name) {
        auto p = std::make_unique<Player>(server.Address(), signer.Ticket("u-" + name, name));
        (*p)->Connect("eu");
        Player* raw = p.get();
        owned.push_back(std::move(p));
        // This has to come before the wait below, since Until pumps only the players in this list
        // and the new player's connection would otherwise not be noticed.
        others.push_back(raw);
        EXPECT_TRUE(Until([&] { return (*raw)->State() == net::ClientState::Connected; })) << name;
        return *raw;
    }

    // The game creates the room and loads the match for it.
    void HostMatch() {
        Client().Connect("eu");
        ASSERT_TRUE(Until([&] { return Client().State() == net::ClientState::Connected; }));
        Client().CreateRoom(kRoom, {});
        ASSERT_TRUE(Until([&] { return Client().InRoom(); }));
        // Loading goes through the network system and not straight through the scene, so that the
        // scene belongs to the room and later joiners are taken into it.
        net::Network(rt)->LoadSceneForRoom("Multiplayer 1");
        ASSERT_TRUE(game_test::WaitForScene(rt, "Multiplayer 1"));
        rt.RunFrames(2);
        // The lookup goes through the current scene, so it has to follow the wait for the match
        // scene; the frames in between let the scene's objects start.
        manager = game::FindGameManager(rt.GetScene());
        ASSERT_NE(manager, nullptr);
    }

    // `host` makes the room and loads the match for it, with this client not yet in it.
    void HostedBy(Player& host) {
        // Waits only until the host is in the room, because a scene load asked for outside a room
        // would have no room to apply to. The load itself is not waited for here; JoinHostedMatch
        // sees its effect when the scene appears.
        host->CreateRoom(kRoom, {});
        ASSERT_TRUE(Until([&] { return host->InRoom(); }));
        host->LoadSceneForRoom("Multiplayer 1");
    }

    // This client joins the room another made and follows it into the match.
    void JoinHostedMatch() {
        Client().Connect("eu");
        ASSERT_TRUE(Until([&] { return Client().State() == net::ClientState::Connected; }));
        // No scene is loaded by hand after this. The wait below passes only if joining alone makes
        // the game follow the room into the match.
        Client().JoinRoom(kRoom);
        ASSERT_TRUE(game_test::WaitForScene(rt, "Multiplayer 1"));
        rt.RunFrames(2);
        manager = game::FindGameManager(rt.GetScene());
        ASSERT_NE(manager, nullptr);
    }

    void Join(Player& p) {
        p->JoinRoom(kRoom);
        ASSERT_TRUE(Until([&] { return p->InRoom(); })) << p->Nickname();
    }

    // The calls `p` has heard of one method, in order.
    static std::vector<net::RoomEvent> Calls(const Player& p, const std::string& method, uint32_t view = 0) {
        // Scans everything the player has recorded so far, so counts are totals since the player
        // was made, not since the last look. A second drop, for example, shows up as size 2 with
        // the new call at index 1. A view of 0 matches calls on any object. The events are copied
        // out, so the result stays usable while more arrive.
        std::vector<net::RoomEvent> out;
        for (auto& e : p.Of(Kind::CallArrived))
            if (e.method == method && (view == 0 || e.viewId == view)) out.push_back(e);
        return out;
    }

    // Type and armament are chosen first because SpawnDrone takes no arguments and works from what
    // the manager holds. The two frames let the new drone's set-up run before a test looks at its
    // model. The result can be null, so callers assert on it.
    SceneObject* SpawnOwnDrone(const std::string& type, int armament) {
        manager->SetDroneType(type);
        manager->SelectArmament(armament);
        manager->SpawnDrone();
        rt.RunFrames(2);
        return manager->currentDrone.Get();
    }

    // A drone of another player: `p` makes it in the room and sets it up as its owner would.
    uint32_t RemoteDrone(Player& p, int type, int armament) {
        // Returns as soon as the messages are sent, while the game's copy appears some frames
        // later. Callers therefore poll Copy(view) before using it. The name goes out last, so a
        // copy that already shows the name has also been through its set-up.
        uint32_t view = p->NewViewId();
        p->CreateObject(view, "MP-Drone", Vec3(0, 30, -100), Quat(1, 0, 0, 0));
        p->SendCall(view, "SetupUMPDrone", net::CallRecipients::EveryoneAndLateJoiners, {type, armament});
        p->SendCall(view, "SyncName", net::CallRecipients::OthersAndLateJoiners, {p->Nickname()});
        return view;
    }
    SceneObject* Copy(uint32_t view) {
        // Null until the object has arrived on this client, which is what lets tests use it as a
        // wait condition.
        net::NetworkView* v = net::Network(rt)->FindView(view);
        return v ? &v->Object() : nullptr;
    }
    static int ShownModel(SceneObject& drone) {
        auto* root = drone.Get<game::DroneUniversalMP>();
        // Gives the index of the one active model, -1 when none is active and -2 when several are.
        // With models 1 and 3 active it goes from -1 to 1 to -2, and a third active model leaves
        // it at -2, so a comparison with an expected index also proves that no other model is
        // showing.
        int shown = -1;
        for (size_t i = 0; i < root->droneModels.size(); ++i)
            if (root->droneModels[i]->ActiveSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }

    // Members are built in this order and destroyed in reverse. The server needs signer and dir,
    // and rt needs the data directory. On the way down the players and the runtime go before the
    // server they are connected to.
    rooms_test::TicketSigner signer;
    std::string dir = rooms_test::TempDir("match");
    rooms_test::RoomsServer server;
    game_test::TempDataDir data{"match"};
    Runtime rt{game_test::HeadlessOptions(data.Path())};
    // Points into the match scene and is not owned. It must not be used once another scene has
    // replaced that one, which is why the countdown test reads only preferences after the menu has
    // loaded.
    game::GameManager* manager = nullptr;
    std::vector<std::unique_ptr<Player>> owned;
    std::vector<Player*> others;
};

// hawk is in the room before the spawn and hears the calls live, while owl joins after both drones
// exist and has to get the same picture from the replay alone.
TEST_F(MatchTest, ASpawnedDroneShowsItsModelOnEveryClientAndALateJoinerRebuildsIt) {
    HostMatch();
    Player& hawk = Other("hawk");
    Join(hawk);
    EXPECT_TRUE(manager->teamSelection_menu->ActiveSelf()) << "an empty match lets the player choose";
    manager->SelectDrone();

    SceneObject* drone = SpawnOwnDrone("BOMBER", 2);
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(ShownModel(*drone), 1);
    EXPECT_FALSE(manager->mainCamera->ActiveSelf());
    auto* stats = drone->Get<game::StatsScript>();
    EXPECT_EQ(stats->playerName, "falcon");

    // Only the name is waited for. The checks below read the object and its set-up without a wait
    // of their own, so they count on the name being the last of the three to be heard.
    ASSERT_TRUE(Until([&] { return !Calls(hawk, "SyncName").empty(); }));
    ASSERT_EQ(hawk.Of(Kind::ObjectArrived).size(), 1u);
    EXPECT_EQ(hawk.Of(Kind::ObjectArrived)[0].templateName, "MP-Drone");
    auto setup = Calls(hawk, "SetupUMPDrone");
    ASSERT_EQ(setup.size(), 1u);
    // The arguments are the drone type and the armament: BOMBER is type 1, and armament 2 was
    // selected above.
    EXPECT_EQ(setup[0].arguments, (std::vector<net::CallArgument>{1, 2}));
    EXPECT_EQ(Calls(hawk, "SyncName")[0].arguments, (std::vector<net::CallArgument>{std::string("falcon")}));

    // hawk flies a launcher: the game's copy shows that model with hawk's name, and does not fly it.
    const uint32_t hawkDrone = RemoteDrone(hawk, 2, 1);
    // RemoteDrone sends the name after the set-up, so once the name is on the copy the model check
    // below needs no further wait.
    ASSERT_TRUE(Until([&] {
        SceneObject* copy = Copy(hawkDrone);
        return copy && copy->Get<game::StatsScript>()->playerName == "hawk";
    }));
    SceneObject* copy = Copy(hawkDrone);
    EXPECT_EQ(ShownModel(*copy), 2);
    auto* model = copy->Get<game::DroneUniversalMP>()->currentDrone.Get();
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->IsMine());
    // Passes both for a model without a camera and for one whose camera object is switched off.
    EXPECT_FALSE(model->camera.Get() && model->camera->ActiveSelf()) << "a copy's camera is off";
    ASSERT_NE(model->nameTagText.Get(), nullptr);
    EXPECT_EQ(model->nameTagText->text, "hawk");
    EXPECT_TRUE(model->nameTag->ActiveSelf()) << "the other players see the pilot's name";
    auto* ownModel = drone->Get<game::DroneUniversalMP>()->currentDrone.Get();
    EXPECT_FALSE(ownModel->nameTag->ActiveSelf()) << "the pilot does not see his own name";
    EXPECT_FALSE(manager->bayraktar->ActiveSelf()) << "own drone flying: no observation drone";

    // Poses: the owner streams its shown model; a copy follows what its owner streams.
    const uint32_t ownView = static_cast<uint32_t>(drone->Get<net::NetworkView>()->viewId);
    // Looks through every pose hawk has received for one on this view within 1 unit of the model.
    // The margin is needed because the drone is live and a streamed pose is a little older than
    // the position it is compared with. The comparison uses the shown model, not the root object,
    // as that is what the owner streams.
    ASSERT_TRUE(Until([&] {
        for (auto& e : hawk.Of(Kind::TransformsArrived))
            for (auto& t : e.transforms)
                if (t.viewId == ownView && glm::length(t.position - ownModel->Object().Position()) < 1.0f)
                    return true;
        return false;
    }));
    const Vec3 over(40, 35, -20);
    // The pose is sent again on each pass, as an owner in flight would do, until the copy has come
    // within 0.05 of it.
    ASSERT_TRUE(Until([&] {
        hawk->StreamTransform(hawkDrone, over, Quat(1, 0, 0, 0));
        return glm::length(model->Object().Position() - over) < 0.05f;
    })) << "the copy stays at "
        << model->Object().Position().x << ", " << model->Object().Position().y;

    // A late joiner is replayed both set-ups and names, in order.
    Player& owl = Other("owl");
    Join(owl);
    // Two names mean one for each drone, falcon's and hawk's. The set-ups are then expected in the
    // order they were first sent: bomber {1, 2}, then launcher {2, 1}.
    ASSERT_TRUE(Until([&] { return Calls(owl, "SyncName").size() == 2; }));
    auto late = Calls(owl, "SetupUMPDrone");
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].arguments, (std::vector<net::CallArgument>{1, 2}));
    EXPECT_EQ(late[1].arguments, (std::vector<net::CallArgument>{2, 1}));
}

// hawk sends the damage calls by hand, so the whole chain runs on the victim's side: falcon's
// client lowers the health, finds the drone dead and tells the room about the credit, the feed
// line, the blast and the reset.
TEST_F(MatchTest, AFatalHitCreditsTheShooterOnceAndEveryClientShowsOneKillFeedLine) {
    HostMatch();
    Player& hawk = Other("hawk");
    Join(hawk);
    manager->SelectDrone();
    SceneObject* drone = SpawnOwnDrone("KAMIKAZE", 0);
    ASSERT_NE(drone, nullptr);
    const uint32_t view = static_cast<uint32_t>(drone->Get<net::NetworkView>()->viewId);
    const uint32_t hawkDrone = RemoteDrone(hawk, 0, 0);
    // Waits in both directions: the game must have hawk's drone, and hawk must have heard of
    // falcon's before he sends calls to it.
    ASSERT_TRUE(Until([&] { return Copy(hawkDrone) && !Calls(hawk, "SyncName").empty(); }));

    // 30 leaves 70: damaged, not down; 80 more is fatal.
    hawk->SendCall(view, "HandleDamage", net::CallRecipients::EveryoneAndLateJoiners,
                   {30.0f, hawk->LocalActor(), std::string("hawk")});
    ASSERT_TRUE(Until([&] { return !Calls(hawk, "SyncHealth").empty(); }));
    EXPECT_EQ(Calls(hawk, "SyncHealth")[0].arguments, (std::vector<net::CallArgument>{70.0f}));
    hawk->SendCall(view, "HandleDamage", net::CallRecipients::EveryoneAndLateJoiners,
                   {80.0f, hawk->LocalActor(), std::string("hawk")});
    // From 70 the second hit takes 80, more than is left. ResetDrone serves as the end mark, and
    // the counts below are read without further waits, so they rely on the other calls of this
    // death having been heard by then.
    ASSERT_TRUE(Until([&] { return !Calls(hawk, "ResetDrone").empty(); }));

    auto credits = Calls(hawk, "AddKillToPlayer");
    ASSERT_EQ(credits.size(), 1u);
    // The credit carries the shooter's actor number, the same one hawk passed in with his damage.
    EXPECT_EQ(credits[0].arguments, (std::vector<net::CallArgument>{hawk->LocalActor()}));
    auto feed = Calls(hawk, "KillFeedElement");
    ASSERT_EQ(feed.size(), 1u);
    EXPECT_EQ(feed[0].arguments, (std::vector<net::CallArgument>{std::string("hawk"), std::string("falcon"),
                                                                 std::string("Drone")}));
    EXPECT_EQ(Calls(hawk, "ExplodeGlobal").size(), 1u);
    EXPECT_EQ(manager->playerDeaths, 1);
    EXPECT_EQ(drone->Get<game::StatsScript>()->deaths, 1);
    EXPECT_EQ(manager->playerKills, 0) << "the kill is hawk's, counted on hawk's client";
    ASSERT_EQ(manager->activeKillFeedElements.size(), 1u);
    auto* line = manager->activeKillFeedElements[0]->Get<game::KillFeedElementMP>();
    EXPECT_EQ(line->player1, "hawk");
    EXPECT_EQ(line->player2, "falcon");
    EXPECT_TRUE(manager->bayraktar->ActiveSelf()) << "the pilot watches from the observation drone";
    EXPECT_EQ(ShownModel(*drone), -1) << "down until the respawn";

    // The observation drone counts the respawn time down, then its button sets the same drone up again,
    // everywhere.
    auto* recon = manager->bayraktar->Get<game::ReconScript>();
    ASSERT_EQ(recon->respawnTime, 15.0f);
    EXPECT_FALSE(recon->respawnButton->interactable);
    // The 15 second countdown is longer than Until's default deadline of 10, hence the explicit
    // 30.
    ASSERT_TRUE(Until([&] { return recon->respawnButton->interactable; }, 30));
    EXPECT_EQ(recon->respawnTimeLeft->text, "Respawn");
    recon->respawnButton->Click();
    // The first set-up came with the spawn, so the second one is the respawn, made on the same
    // drone object and not on a new one.
    ASSERT_TRUE(Until([&] { return Calls(hawk, "SetupUMPDrone").size() == 2; }));
    EXPECT_EQ(ShownModel(*drone), 0);
    EXPECT_EQ(drone->Get<game::DroneUniversalMP>()->currentDrone->Health, 100.0f);
}

TEST_F(MatchTest, AKillCreditOnTheKillersOwnClientPays250AndIsSyncedOnce) {
    HostMatch();
    Player& hawk = Other("hawk");
    Join(hawk);
    manager->SelectDrone();
    SceneObject* drone = SpawnOwnDrone("KAMIKAZE", 0);
    ASSERT_NE(drone, nullptr);
    const uint32_t hawkDrone = RemoteDrone(hawk, 0, 0);
    ASSERT_TRUE(Until([&] { return Copy(hawkDrone) != nullptr; }));
    // hawk's drone died to falcon: hawk's client sends the credit to everybody, itself included.
    hawk->SendCall(hawkDrone, "AddKillToPlayer", net::CallRecipients::Everyone, {Client().LocalActor()});
    // The credit arrived on the copy of hawk's drone but names falcon's actor number. The game
    // answers by counting the kill on falcon's own drone and telling the room with SyncKills,
    // which is the call awaited here.
    ASSERT_TRUE(Until([&] { return !Calls(hawk, "SyncKills").empty(); }));
    EXPECT_EQ(Calls(hawk, "SyncKills").size(), 1u);
    EXPECT_EQ(manager->playerKills, 1);
    EXPECT_EQ(manager->playerMoney, 250);
    EXPECT_EQ(drone->Get<game::StatsScript>()->kills, 1);
    // The copy of hawk's drone is not credited here.
    EXPECT_EQ(Copy(hawkDrone)->Get<game::StatsScript>()->kills, 0);

    // The room takes a drone's record from its owner alone: hawk cannot count a kill on falcon's drone.
    const uint32_t ownView = static_cast<uint32_t>(drone->Get<net::NetworkView>()->viewId);
    hawk->SendCall(ownView, "SyncKills", net::CallRecipients::EveryoneAndLateJoiners, {});
    ASSERT_TRUE(Until([&] { return hawk.Saw(Kind::RequestRefused); }));
    // The refusal reaches hawk, not the game. The extra frames give a call that had slipped
    // through time to arrive, so that an unchanged count means something.
    rt.RunFrames(5);
    EXPECT_EQ(drone->Get<game::StatsScript>()->kills, 1);
    EXPECT_EQ(manager->playerKills, 1);
}

TEST_F(MatchTest, TheMastersCountdownEndsTheMatchForEveryPlayerWithResultsStored) {
    HostMatch();
    Player& hawk = Other("hawk");
    Join(hawk);
    manager->SelectDrone();
    // Lowered before the spawn so the match ends after about three seconds. The soldiers' pool is
    // left as it is, which makes the drones' pool the one that runs out.
    manager->droneTickets = 3;
    manager->maxDroneTickets = 3;
    SceneObject* drone = SpawnOwnDrone("KAMIKAZE", 0);
    ASSERT_NE(drone, nullptr);
    const uint32_t hawkDrone = RemoteDrone(hawk, 0, 0);
    ASSERT_TRUE(Until([&] { return Copy(hawkDrone) != nullptr; }));

    // Each second the master sends the pools on every player object; 3 drone tickets last 3 s.
    ASSERT_TRUE(game_test::WaitForScene(rt, "Menu", 15)) << "the match never ended";
    // WaitForScene knows only the runtime, so everything hawk was sent during the countdown is
    // still queued and has to be pumped before his calls are read.
    hawk->DispatchEvents();
    std::vector<int> dronePools;
    // The pools go out on both falcon's and hawk's drone. Without the view filter each value would
    // turn up twice, as 2, 2, 1, 1 instead of 2, 1, 0. The second argument is the drones' pool.
    for (auto& e : Calls(hawk, "SyncTickets"))
        if (e.viewId == static_cast<uint32_t>(hawkDrone)) dronePools.push_back(std::get<int>(e.arguments[1]));
    ASSERT_GE(dronePools.size(), 3u);
    // Only the first three values are compared, since more calls may follow before the scene
    // changes.
    EXPECT_EQ(std::vector<int>(dronePools.begin(), dronePools.begin() + 3), (std::vector<int>{2, 1, 0}));
    auto* prefs = Preferences(rt);
    EXPECT_EQ(prefs->GetInt("MP_Round_Ended"), 1);
    EXPECT_EQ(prefs->GetInt("Kills"), 0);
    EXPECT_EQ(prefs->GetInt("Deaths"), 0);
    EXPECT_EQ(prefs->GetInt("MP_Money"), 0);
}

TEST_F(MatchTest, WhenTheMasterLeavesTheNewMasterKeepsCountingDown) {
    Player& hawk = Other("hawk");
    // A failed ASSERT inside a helper leaves only the helper. This wrapper ends the test as well,
    // so it does not carry on with a null manager.
    ASSERT_NO_FATAL_FAILURE(HostedBy(hawk));
    ASSERT_NO_FATAL_FAILURE(JoinHostedMatch());
    manager->SelectDrone();
    SceneObject* drone = SpawnOwnDrone("KAMIKAZE", 0);
    ASSERT_NE(drone, nullptr);
    rt.RunFrames(30);
    EXPECT_EQ(manager->droneTickets, 900) << "only the master counts";

    hawk->LeaveRoom();
    // falcon is the only client left once hawk has gone, so the room has to hand him the master
    // role.
    ASSERT_TRUE(Until([&] { return Client().IsMaster(); }));
    // From 900 down to 898 takes two ticks, which shows a running countdown and not a single step
    // made at the handover.
    ASSERT_TRUE(Until([&] { return manager->droneTickets <= 898; }, 5));
    // Both pools lose one ticket per tick, so pools that began equal stay equal.
    EXPECT_EQ(manager->soldierTickets, manager->droneTickets);
}

TEST_F(MatchTest, AKamikazeBlastDamagesANearbyDroneThroughItsOwnerWithTheDistanceRule) {
    HostMatch();
    Player& hawk = Other("hawk");
    Join(hawk);
    manager->SelectDrone();
    SceneObject* drone = SpawnOwnDrone("KAMIKAZE", 0);
    ASSERT_NE(drone, nullptr);
    const uint32_t hawkDrone = RemoteDrone(hawk, 0, 0);
    // The copy exists before its set-up has chosen a model, so the wait covers currentDrone as
    // well as the object.
    ASSERT_TRUE(Until(
        [&] { return Copy(hawkDrone) && Copy(hawkDrone)->Get<game::DroneUniversalMP>()->currentDrone; }));
    game::Drone_MP* target = Copy(hawkDrone)->Get<game::DroneUniversalMP>()->currentDrone.Get();
    game::Drone_MP* own = drone->Get<game::DroneUniversalMP>()->currentDrone.Get();

    // Three units away is well inside the reach of 110 checked below, so the blast is certain to
    // count.
    own->Object().SetPosition(target->Object().Position() + Vec3(3, 0, 0));
    rt.RunFrames(1);
    const float r = own->infantryDamageMP;
    ASSERT_EQ(r, 110.0f) << "the first warhead's blast reach against players";
    // Measured after the frame has run, because either drone may have moved a little. The damage
    // falls off in a straight line: at exactly 3 units it is 110 * (1 - 3 / 110) = 107.
    const float d = glm::length(target->Object().Position() - own->Object().Position());
    drone->Get<game::DroneUniversalMP>()->Explode();

    ASSERT_TRUE(Until([&] { return !Calls(hawk, "ExplodeGlobal").empty(); }));
    auto hits = Calls(hawk, "HandleDamage");
    ASSERT_EQ(hits.size(), 1u) << "one hit however many shapes the drone has";
    EXPECT_EQ(hits[0].viewId, hawkDrone);
    EXPECT_FLOAT_EQ(std::get<float>(hits[0].arguments[0]), r * (1 - d / r));
    EXPECT_EQ(std::get<int>(hits[0].arguments[1]), Client().LocalActor());
    EXPECT_EQ(std::get<std::string>(hits[0].arguments[2]), "falcon");
    EXPECT_EQ(target->Health, target->MaxHealth) << "a copy's health is its owner's to change";
}

TEST_F(MatchTest, AGrenadeAndARocketGoOffOnEveryClientAndOnlyTheOwnersCopyReportsTheBlast) {
    HostMatch();
    Player& hawk = Other("hawk");
    Join(hawk);
    manager->SelectDrone();
    SceneObject* bomber = SpawnOwnDrone("BOMBER", 2);  // RKG-3: impact fuse
    ASSERT_NE(bomber, nullptr);
    const uint32_t ownView = static_cast<uint32_t>(bomber->Get<net::NetworkView>()->viewId);
    const uint32_t hawkDrone = RemoteDrone(hawk, 1, 2);
    ASSERT_TRUE(Until(
        [&] { return Copy(hawkDrone) && Copy(hawkDrone)->Get<game::DroneUniversalMP>()->currentDrone; }));

    // Counts the grenades in the game's own scene. hawk is a bare room client without a scene, so
    // what he knows shows only in the calls he has heard.
    auto grenades = [&] { return rt.GetScene().FindComponents<game::Grenade_MP>().size(); };
    auto* own = bomber->Get<game::DroneUniversalMP>()->currentDrone.Get();
    bomber->Find("Bomber/HUD/Drop Button")->Get<ui::Button>()->Click();  // the pilot's drop button
    // Checked without running a frame: the click itself must put the grenade into the scene.
    EXPECT_EQ(grenades(), 1u);
    ASSERT_TRUE(Until([&] { return !Calls(hawk, "ExplodeOnPositionGlobal").empty(); }, 15));
    auto blast = Calls(hawk, "ExplodeOnPositionGlobal");
    ASSERT_EQ(blast.size(), 1u);
    EXPECT_EQ(blast[0].viewId, ownView);
    // The first argument of the blast call is its position and the second the armament, here the 2
    // chosen at the spawn.
    EXPECT_EQ(std::get<int>(blast[0].arguments[1]), 2);
    EXPECT_EQ(Calls(hawk, "DropNadeAll").size(), 1u);
    EXPECT_LT(std::get<Vec3>(blast[0].arguments[0]).y, own->Object().Position().y - 5) << "it fell first";
    // hawk's drone hangs beside this one: the owner's grenade hit it.
    ASSERT_EQ(Calls(hawk, "HandleDamage", hawkDrone).size(), 1u);

    // hawk's drop: this client's copy of the grenade falls and goes off too, but reports nothing.
    hawk->SendCall(hawkDrone, "DropNadeAll", net::CallRecipients::Everyone, {});
    // The copy has to be seen first. Waiting straight away for zero grenades would pass at once,
    // before hawk's call had even arrived.
    ASSERT_TRUE(Until([&] { return grenades() == 1; }));
    ASSERT_TRUE(Until([&] { return grenades() == 0; }, 15)) << "the copy never went off";
    rt.RunFrames(5);
    // RunFrames does not pump hawk, so without this line a wrongly sent report would sit unread
    // and the counts below would prove nothing. They must still be 1, both left over from falcon's
    // own grenade.
    hawk->DispatchEvents();
    EXPECT_EQ(Calls(hawk, "ExplodeOnPositionGlobal").size(), 1u);
    EXPECT_EQ(Calls(hawk, "HandleDamage").size(), 1u) << "a copy's blast hurts nobody";

    // A rocket from the launcher, fired at the ground.
    own->Object().SetActive(false);
    manager->SetDroneType("LAUNCHER");
    manager->SelectArmament(0);
    // Sets the existing drone up again as type 2 with armament 0 instead of spawning another, so
    // bomber is still the right object to search although it now shows a launcher.
    bomber->Get<game::DroneUniversalMP>()->InitiateRespawn(manager->droneInt, manager->droneSelected);
    rt.RunFrames(2);
    // Fetched again because own still points at the bomber model that was switched off above.
    auto* launcher = bomber->Get<game::DroneUniversalMP>()->currentDrone.Get();
    ASSERT_EQ(ShownModel(*bomber), 2);
    launcher->Object().SetEulerAngles(Vec3(70, 0, 0));
    rt.RunFrames(1);
    bomber->Find("Launcher/HUD/Launch Button")->Get<ui::Button>()->Click();
    // The list is cumulative: entry 0 is the grenade's blast, so the rocket's is the second, and
    // its armament is 0.
    ASSERT_TRUE(Until([&] { return Calls(hawk, "ExplodeOnPositionGlobal").size() == 2; }, 15));
    EXPECT_EQ(Calls(hawk, "LaunchRocketAll").size(), 1u);
    EXPECT_EQ(std::get<int>(Calls(hawk, "ExplodeOnPositionGlobal")[1].arguments[1]), 0);
    rt.RunFrames(5);
    EXPECT_TRUE(rt.GetScene().FindComponents<game::RocketMP>().empty()) << "the rocket goes with its blast";
}

TEST_F(MatchTest, TheKillFeedKeepsFourLinesForSevenSecondsInTheSidesColours) {
    HostMatch();
    manager->SelectDrone();
    for (int i = 1; i <= 4; ++i)
        manager->AddKillToFeed("k" + std::to_string(i), "v" + std::to_string(i), "Drone");
    rt.RunFrames(60);  // one second later
    // Four lines are already up, so k1 has to make room and k2 becomes the oldest. Naming the
    // other side in the last argument gives this line the opposite colours.
    manager->AddKillToFeed("k5", "v5", "Human");
    ASSERT_EQ(manager->activeKillFeedElements.size(), 4u) << "a fifth line pushes the oldest out at once";
    // Plain pointers into the feed's elements, valid only while those lines last; they are last
    // used before the first lines expire.
    std::vector<game::KillFeedElementMP*> lines;
    for (auto& h : manager->activeKillFeedElements)
        lines.push_back(h->Get<game::KillFeedElementMP>());
    EXPECT_EQ(lines.front()->player1, "k2");
    // Our side's kill: killer blue, victim red; the other side's: the other way round.
    EXPECT_EQ(lines[0]->player1Color, lines[0]->blue);
    EXPECT_EQ(lines[0]->player2Color, lines[0]->red);
    EXPECT_EQ(lines[3]->player1, "k5");
    EXPECT_EQ(lines[3]->player1Color, lines[3]->red);
    EXPECT_EQ(lines[3]->player2Color, lines[3]->blue);
    // The text is read only after a couple of frames, which give the element time to write its
    // names into its labels.
    rt.RunFrames(2);
    EXPECT_EQ(lines[3]->player1Text->text, "k5");

    // The first three lines go 7 s after they came, the last one a second later.
    rt.RunFrames(6 * 60 - 10);
    // Counted from the first lines, 60 + 2 + 350 = 412 frames have passed, just short of the 420
    // that make 7 seconds at 60 frames a second.
    EXPECT_EQ(manager->activeKillFeedElements.size(), 4u);
    // Frame 432 is past 420 for k2 to k4, but k5 came at frame 60 and is due at 480.
    rt.RunFrames(20);
    EXPECT_EQ(manager->activeKillFeedElements.size(), 1u);
    // Frame 492, past the 480 at which k5 is due.
    rt.RunFrames(60);
    EXPECT_TRUE(manager->activeKillFeedElements.empty());
}

TEST_F(MatchTest, TheDroneTypePicksModelAndSpawnPointAndAnUnknownTypeOnlyClearsTheFlags) {
    HostMatch();
    struct Case {
        const char* type;
        int droneInt;
        const char* spawn;
        // A pointer to member lets the loops read each type's flag from the table, both to check
        // the right one and to count how many are set.
        bool game::GameManager::*flag;
    };
    const Case cases[] = {
        {"KAMIKAZE", 0, "Normal Spawn", &game::GameManager::currentlyKamikaze},
        {"BOMBER", 1, "Bomber Spawn", &game::GameManager::currentlyBomber},
        {"LAUNCHER", 2, "Normal Spawn", &game::GameManager::currentlyLauncher},
        {"SWITCHBLADE", 3, "Lancet Spawn", &game::GameManager::currentlySwitchblade},
        {"LANCET", 4, "Lancet Spawn", &game::GameManager::currentlyLancet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        manager->SetDroneType(c.type);
        EXPECT_EQ(manager->droneInt, c.droneInt);
        EXPECT_EQ(manager->droneSpawn->Name(), c.spawn);
        // Counting all five flags catches one left over from the previous case, which a check of
        // the case's own flag alone would miss.
        int flags = 0;
        for (const Case& other : cases)
            flags += manager->*(other.flag) ? 1 : 0;
        EXPECT_TRUE(manager->*(c.flag));
        EXPECT_EQ(flags, 1);
    }
    manager->SetDroneType("bomber");  // the names are compared exactly
    // The type and spawn point left by LANCET, the last case in the table, must survive the
    // unknown name. Reordering the table changes what is expected here.
    EXPECT_EQ(manager->droneInt, 4);
    EXPECT_EQ(manager->droneSpawn->Name(), "Lancet Spawn");
    for (const Case& c : cases)
        EXPECT_FALSE(manager->*(c.flag)) << c.type;
}

TEST_F(MatchTest, TheCountdownStopsEachPoolAtZero) {
    HostMatch();
    manager->soldierTickets = 0;
    manager->droneTickets = 2;
    // Called directly, with no frame run since the pools were set, so the timed countdown cannot
    // take a ticket in between. One pool is already at 0 and must not go to -1, while the other
    // goes from 2 to 1.
    manager->DecrementTickets();
    EXPECT_EQ(manager->soldierTickets, 0);
    EXPECT_EQ(manager->droneTickets, 1);
}

TEST_F(MatchTest, EveryDroneTypeSpawnsItsOwnModelAtItsSpawnPointAndFliesThere) {
    HostMatch();
    manager->SelectDrone();
    // The position in this list is also the model index expected below, so the order matters.
    const char* types[] = {"KAMIKAZE", "BOMBER", "LAUNCHER", "SWITCHBLADE", "LANCET"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(types[i]);
        SceneObject* drone = SpawnOwnDrone(types[i], 0);
        ASSERT_NE(drone, nullptr);
        ASSERT_EQ(ShownModel(*drone), i);
        auto* model = drone->Get<game::DroneUniversalMP>()->currentDrone.Get();
        EXPECT_TRUE(model->IsMine());
        EXPECT_TRUE(model->hud->ActiveSelf()) << "the pilot sees the model's HUD";
        // Read after the spawn, because choosing the type is what moves droneSpawn to the right
        // point.
        const Vec3 spawn = manager->droneSpawn->Position();
        rt.RunFrames(30);
        EXPECT_LT(glm::length(model->Object().Position() - spawn), 5.0f) << "half a second after the spawn";
        // Each drone is taken out of the room before the next type is spawned, and the following
        // frame lets the removal take effect.
        net::Network(rt)->Remove(*drone);
        rt.RunFrames(1);
    }
}

TEST_F(MatchTest, TheNetworkedKamikazeGoesOffOnItsOwnersClientOnlyAndOnlyShowsItsBlast) {
    HostMatch();
    // Counts blast effects by the name of their root object, leaving out those already on their
    // way to destruction.
    auto explosions = [&] {
        size_t n = 0;
        for (const auto& root : rt.GetScene().Roots())
            n += root->Name() == "Explosion PG-7V" && !root->IsDestroying() ? 1 : 0;
        return n;
    };
    // A kamikaze falling onto a vehicle's hull, which sets a warhead off at any speed.
    auto drop = [&](int owner, float x) {
        SceneObject* hull = rt.GetScene().CreateObject("Hull");
        hull->SetTag("Vehicle");
        hull->SetPosition(manager->humanSpawn->Position() + Vec3(x, 1, 0));
        hull->Add<BoxShape>()->size = Vec3(3, 2, 5);
        SceneObject* o = rt.GetScene().CreateObject("Falling Kamikaze");
        o->SetPosition(manager->humanSpawn->Position() + Vec3(x, 6, 0));
        // The kamikaze is built by hand and not through the room, so this actor number alone
        // decides whether the game treats it as its own or as a copy.
        o->Add<net::NetworkView>()->ownerActor = owner;
        o->Add<RigidBody>();
        o->Add<SphereShape>()->radius = 0.45f;
        auto* k = o->Add<game::KamikazeMP>();
        k->explosion = "Explosion PG-7V";
        // A handle and not a pointer: it reads as null once the object is destroyed, which is how
        // the test notices that the kamikaze went off.
        return o->Self();
    };
    // The room holds only this client, so the shifted number belongs to nobody here. The two drops
    // are 12 units apart, each onto its own hull.
    auto copy = drop(Client().LocalActor() + 100, -6);
    auto own = drop(Client().LocalActor(), 6);
    ASSERT_TRUE(Until([&] { return !own.Get(); }, 15)) << "the owner's kamikaze never went off";
    EXPECT_EQ(explosions(), 1u);
    EXPECT_TRUE(manager->bayraktar->ActiveSelf()) << "the pilot watches the blast from the observation drone";
    // The copy was dropped first and from the same height, so after two more seconds it has long
    // since hit its hull. The count staying at 1 shows that the contact had no effect.
    rt.RunFrames(120);
    ASSERT_NE(copy.Get(), nullptr) << "a copy's contacts are its owner's to judge";
    EXPECT_EQ(explosions(), 1u);
}

TEST_F(MatchTest, ANewcomerToAMatchWithMoreDronesThanSoldiersIsMadeASoldier) {
    Player& hawk = Other("hawk");
    ASSERT_NO_FATAL_FAILURE(HostedBy(hawk));
    // Made before the game joins, so the newcomer finds one drone against no soldiers and is put
    // on the smaller side.
    RemoteDrone(hawk, 0, 0);
    ASSERT_NO_FATAL_FAILURE(JoinHostedMatch());
    EXPECT_EQ(manager->Drones.size(), 1u);
    EXPECT_TRUE(manager->isHuman);
    EXPECT_FALSE(manager->teamSelection_menu->ActiveSelf()) << "no choice to make";
    EXPECT_TRUE(manager->customization_Human->ActiveSelf());
    EXPECT_EQ(manager->soldierImage->color, manager->blue) << "the own side's bar is blue";
    EXPECT_EQ(manager->droneImage->color, manager->red);
}

TEST_F(MatchTest, ThePickByNumbersFollowsObjectsThatArriveAfterTheFirstFrameUntilThePlayerChooses) {
    Player& hawk = Other("hawk");
    ASSERT_NO_FATAL_FAILURE(HostedBy(hawk));
    ASSERT_NO_FATAL_FAILURE(JoinHostedMatch());
    EXPECT_TRUE(manager->teamSelection_menu->ActiveSelf()) << "an empty match: the player chooses";

    // hawk's drone reaches this client only now: the newcomer is on the smaller side, without a choice.
    RemoteDrone(hawk, 0, 0);
    ASSERT_TRUE(Until([&] { return manager->isHuman; }));
    EXPECT_FALSE(manager->teamSelection_menu->ActiveSelf());
    EXPECT_TRUE(manager->customization_Human->ActiveSelf());

    // A side the player picks by hand stays picked whatever arrives later.
    manager->SelectDrone();
    // hawk now has two drones and there is still no soldier, so a pick by numbers would choose the
    // soldiers again. Staying a drone shows that the manual choice wins.
    const uint32_t second = RemoteDrone(hawk, 1, 0);
    ASSERT_TRUE(Until([&] { return Copy(second) != nullptr; }));
    // Gives the manager a few frames to react to the arrival before the side is checked.
    rt.RunFrames(3);
    EXPECT_TRUE(manager->isDrone);
    EXPECT_FALSE(manager->isHuman);
}

TEST_F(MatchTest, ALateJoinerSeesEveryDroneAsItIsNow) {
    Player& hawk = Other("hawk");
    ASSERT_NO_FATAL_FAILURE(HostedBy(hawk));
    // hawk's drone: set up as a bomber with RKG-3s, then a launcher with AT4s, with two kills and a hit.
    const uint32_t view = RemoteDrone(hawk, 1, 2);
    // These two kills are sent between the two set-ups, so they have to survive the change from
    // bomber to launcher.
    hawk->SendCall(view, "SyncKills", net::CallRecipients::EveryoneAndLateJoiners, {});
    hawk->SendCall(view, "SyncKills", net::CallRecipients::EveryoneAndLateJoiners, {});
    hawk->SendCall(view, "SetupUMPDrone", net::CallRecipients::EveryoneAndLateJoiners, {2, 1});
    // Sent after the second set-up, so a replay in the right order ends on the launcher with 45.5.
    // In another order the newcomer could end up with the wrong model or a different health.
    hawk->SendCall(view, "SyncHealth", net::CallRecipients::OthersAndLateJoiners, {45.5f});

    Client().Connect("eu");
    ASSERT_TRUE(Until([&] { return Client().State() == net::ClientState::Connected; }));
    Client().JoinRoom(kRoom);
    ASSERT_TRUE(game_test::WaitForScene(rt, "Multiplayer 1"));
    ASSERT_TRUE(Until([&] { return Copy(view) && Copy(view)->Get<game::StatsScript>()->kills == 2; }));
    rt.RunFrames(2);
    SceneObject* copy = Copy(view);
    EXPECT_EQ(ShownModel(*copy), 2);
    auto* stats = copy->Get<game::StatsScript>();
    EXPECT_EQ(stats->playerName, "hawk");
    EXPECT_EQ(stats->kills, 2);
    auto* model = copy->Get<game::DroneUniversalMP>()->currentDrone.Get();
    // Exact comparison works because 45.5 has an exact float representation.
    EXPECT_EQ(model->Health, 45.5f);
    EXPECT_EQ(model->nameTagText->text, "hawk");
    EXPECT_EQ(game::FindGameManager(rt.GetScene())->playerKills, 0) << "hawk's kills are not ours";
}

TEST_F(MatchTest, HealthThresholdsDamageAt80AndDoomBelow20) {
    HostMatch();
    Player& hawk = Other("hawk");
    Join(hawk);
    manager->SelectDrone();
    SceneObject* drone = SpawnOwnDrone("KAMIKAZE", 0);
    ASSERT_NE(drone, nullptr);
    const uint32_t view = static_cast<uint32_t>(drone->Get<net::NetworkView>()->viewId);
    auto* model = drone->Get<game::DroneUniversalMP>()->currentDrone.Get();
    // hawk aims only at a drone he has seen: a call for an object the room does not know yet goes nowhere.
    ASSERT_TRUE(Until([&] {
        for (auto& e : hawk.Of(Kind::ObjectArrived))
            if (e.viewId == view) return true;
        return false;
    }));
    struct Step {
        float damage, health;
        size_t damagedCalls;  // "GetDamagedGlobal" heard so far
        bool doomed;
    };
    // Each hit starts from what the last one left: 100 - 20 = 80, 80 - 60 = 20, 20 - 0.5 = 19.5.
    // Both limits are tested exactly on the line, where they must not yet apply, and the call
    // counts run on from step to step. All the values are exact in a float, so they can be
    // compared with ==.
    const Step steps[] = {
        {20, 80, 0, false},      // exactly 80: nothing but the health
        {60, 20, 1, false},      // exactly 20: damaged, still flying
        {0.5f, 19.5f, 2, true},  // below 20: damaged again and doomed
    };
    size_t syncs = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.health);
        hawk->SendCall(view, "HandleDamage", net::CallRecipients::EveryoneAndLateJoiners,
                       {step.damage, hawk->LocalActor(), std::string("hawk")});
        ++syncs;
        // The health this hit left, as the owner tells the room (waited for by value, not by count: the
        // owner's set-up may tell its health once before the first hit).
        ASSERT_TRUE(Until([&] {
            // No two steps leave the same health, so a matching last value can only come from this
            // step's hit.
            auto heard = Calls(hawk, "SyncHealth");
            return heard.size() >= syncs && std::get<float>(heard.back().arguments[0]) == step.health;
        }));
        EXPECT_EQ(std::get<float>(Calls(hawk, "SyncHealth").back().arguments[0]), step.health);
        EXPECT_EQ(model->Health, step.health);
        // Read without a wait of its own, so it relies on the damage call having been heard by the
        // time the new health is.
        EXPECT_EQ(Calls(hawk, "GetDamagedGlobal").size(), step.damagedCalls);
        EXPECT_EQ(model->isDoomed, step.doomed);
    }
    EXPECT_FALSE(drone->Find("Kamikaze")->Get<game::DroneScript>()->Enabled()) << "a doomed drone falls";
    // Doomed is not dead: with 19.5 health left there is no kill to credit yet.
    EXPECT_TRUE(Calls(hawk, "AddKillToPlayer").empty());
}

}  // namespace
