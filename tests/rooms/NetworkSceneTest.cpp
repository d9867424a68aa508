// The networked scene: several game runtimes in one process, each with its own room client, meeting in
// a real strikefeed-rooms process. Scene sync, networked objects, calls kept for late joiners, and the
// owner-only rules, as each client's scene shows them.
#include <gtest/gtest.h>

#include "engine/net/Module.h"
#include "engine/net/RoomsSystem.h"
#include "engine/net/TransformStream.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "tests/rooms/RoomsFixture.h"

namespace rooms_test {
namespace {

using engine::Quat;
using engine::Vec3;
using engine::net::CallRecipients;
using engine::net::NetworkView;
using engine::net::RoomEvent;
using K = RoomEvent::Kind;

// Writes every call it receives into its own log, as the player's screen would show it.
class CallLog : public engine::Component {
public:
    // Calls stand in the order they ran. The tests compare the whole vector, so a missing, extra
    // or swapped call fails them.
    std::vector<std::string> lines;
    void Note(std::string text) { lines.push_back(text); }
    void Setup(int model, int warhead) {
        lines.push_back("setup " + std::to_string(model) + " " + std::to_string(warhead));
    }
    // Only x is logged, cut to a whole number, while std::to_string prints the radius with six
    // decimals: Blast at (40, 0, 0) with radius 2.5 gives "blast 40 2.500000".
    void Blast(Vec3 at, float radius) {
        lines.push_back("blast " + std::to_string(static_cast<int>(at.x)) + " " + std::to_string(radius));
    }
    void SyncHealth(float health) { lines.push_back("health " + std::to_string(static_cast<int>(health))); }
    // The strings given here are the names the tests pass to Call and SendCall, so a renamed entry
    // must change there and in the template's ownerOnlyCalls too.
    static void Describe(engine::Describer<CallLog>& d) {
        d.Method("Note", &CallLog::Note).Method("Setup", &CallLog::Setup).Method("Blast", &CallLog::Blast);
        d.Method("SyncHealth", &CallLog::SyncHealth);
    }
};

engine::Json J(const char* text) {
    return engine::Json::parse(text);
}

// One game: a headless runtime with the two test scenes, the drone template and a room client.
class Game {
public:
    Game(const std::string& address, const std::string& ticket) {
        engine::RuntimeOptions options;
        options.headless = true;
        runtime = std::make_unique<engine::Runtime>(options);
        // Component types are registered before any scene is loaded, because the scene and
        // template JSON below names them by string.
        engine::net::RegisterNetComponents(runtime->Types());
        runtime->Types().Register<CallLog>("CallLog");
        auto& content = runtime->Content();
        content.AddScene("Menu", J(R"({"scene": "Menu", "objects": [{"name": "Menu Camera"}]})"));
        // The manager's viewId is written into the scene, so every client that loads Arena has the
        // same view 7 without any object being created over the network.
        content.AddScene("Arena", J(R"({"scene": "Arena", "objects": [
            {"name": "Game Manager", "components": [{"type": "NetworkView", "viewId": 7}, {"type": "CallLog"}]}]})"));
        // The drone has no viewId of its own here; it gets one when it is created. SyncHealth is
        // the one call listed as owner-only, so Note stays open to every player, and the
        // owner-only test relies on that difference.
        content.AddTemplate("Drone", J(R"({"template": "Drone", "object": {"name": "Drone", "components": [
            {"type": "NetworkView", "ownerOnlyCalls": ["SyncHealth"]}, {"type": "CallLog"},
            {"type": "TransformStream", "smoothing": false}]}})"));
        // The first callback ignores the region it is given, so Connect("eu") reaches the test's
        // server, and the second hands out the one ticket this game was made with.
        auto system = std::make_unique<engine::net::RoomsSystem>(
            *runtime, [address](const std::string&, std::string&) { return address; },
            [ticket](std::string&) { return ticket; });
        // The plain pointer is taken before the move empties the unique_ptr. From then on the
        // runtime owns the system, and rooms is good only while the runtime lives.
        rooms = system.get();
        runtime->AddSystem(std::move(system));
        runtime->LoadSceneNow("Menu");
    }
    engine::net::RoomClient& Client() { return rooms->Client(); }
    engine::net::NetworkScene& Network() { return rooms->Network(); }
    std::string SceneName() { return runtime->GetScene().Name(); }
    engine::SceneObject* Find(const std::string& name) { return runtime->GetScene().FindByName(name); }
    // A missing object gives one readable line, such as "(no Drone)", instead of a null
    // dereference. That line also makes size() equal 1, so a wait on the log's size must first
    // know that the object exists. An object that is found must carry a CallLog.
    std::vector<std::string> LogOf(const std::string& name) {
        auto* object = Find(name);
        return object ? object->Get<CallLog>()->lines : std::vector<std::string>{"(no " + name + ")"};
    }

    std::unique_ptr<engine::Runtime> runtime;
    engine::net::RoomsSystem* rooms = nullptr;
};

class NetworkScene : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir("scene");
        server_ = std::make_unique<RoomsServer>(signer_, dir_);
    }
    void TearDown() override {
        // The clients go before the server they are connected to, and the directory goes last
        // because the server was started on it.
        games_.clear();
        server_.reset();
        std::filesystem::remove_all(dir_);
    }
    // Returns once the new game is connected, with the earlier games running frames meanwhile. The
    // reference stays good when games_ grows, since each Game has its own heap allocation. A
    // failed connection is recorded but does not stop the test, as ASSERT cannot be used in a
    // function that returns a value.
    Game& Start(const std::string& name) {
        games_.push_back(std::make_unique<Game>(server_->Address(), signer_.Ticket("uid-" + name, name)));
        Game& g = *games_.back();
        g.Client().Connect("eu");
        EXPECT_TRUE(Run([&] { return g.Client().State() == engine::net::ClientState::Connected; }));
        return g;
    }
    // Runs every game's frames until `done` holds, at most 10 s.
    bool Run(const std::function<bool()>& done, double seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            for (auto& g : games_)
                g->runtime->Frame(1.0f / 60.0f);
            // Checked after each game has had a frame and before the deadline, so a condition met
            // on the last pass still counts. The deadline runs on real time, while each pass
            // advances the games by 1/60 s and sleeps about 2 ms.
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The room must already exist or be on its way. A failed ASSERT leaves only this helper, so
    // the calling test goes on to its own checks.
    void Join(Game& g, const std::string& room) {
        g.Client().JoinRoom(room);
        ASSERT_TRUE(Run([&] { return g.Client().InRoom(); })) << "never got into " << room;
    }

    TicketSigner signer_;
    std::string dir_;
    std::unique_ptr<RoomsServer> server_;
    std::vector<std::unique_ptr<Game>> games_;
};

// The late joiner connects only after every call has been made, so whatever its logs hold came
// from the kept calls.
TEST_F(NetworkScene, ALateJoinerLoadsTheMastersSceneAndRebuildsItFromTheKeptCallsInOrder) {
    Game& master = Start("master");
    master.Client().CreateRoom("Match", {});
    master.Network().LoadSceneForRoom("Arena");  // at once, as the lobby does: before the room is confirmed
    ASSERT_TRUE(Run([&] { return master.Client().InRoom() && master.SceneName() == "Arena"; }));

    engine::SceneObject* drone = master.Network().Create("Drone", Vec3(5, 0, 2), engine::Identity());
    ASSERT_NE(drone, nullptr);
    auto* view = drone->Get<NetworkView>();
    // The four calls differ in who should log them. Setup and Blast reach the master now and the
    // joiner later, "named" reaches only the joiner, and "gone by" reaches nobody, because no one
    // else is in the room when it is sent.
    view->Call("Setup", CallRecipients::EveryoneAndLateJoiners, {2, 1});
    view->Call("Note", CallRecipients::OthersAndLateJoiners, {std::string("named")});
    view->Call("Note", CallRecipients::Others, {std::string("gone by")});
    view->Call("Blast", CallRecipients::EveryoneAndLateJoiners, {Vec3(40, 0, 0), 2.5f});
    master.Find("Game Manager")
        ->Get<NetworkView>()
        ->Call("Note", CallRecipients::OthersAndLateJoiners, {std::string("tickets 900")});
    // No frame runs between the calls and this check, so nothing that needs a round trip to the
    // server could be in the log yet.
    EXPECT_EQ(master.LogOf("Drone"), (std::vector<std::string>{"setup 2 1", "blast 40 2.500000"}))
        << "calls to everyone run on the sender at once, and only those";

    Game& late = Start("late");
    Join(late, "Match");
    ASSERT_TRUE(Run([&] { return late.SceneName() == "Arena" && late.Find("Drone"); }))
        << "the late joiner never followed the master into the match scene";
    // Checked without running more frames, so the kept calls must have been applied by the end of
    // the frame in which the wait above saw the drone.
    EXPECT_EQ(late.LogOf("Drone"), (std::vector<std::string>{"setup 2 1", "named", "blast 40 2.500000"}));
    EXPECT_EQ(late.LogOf("Game Manager"), (std::vector<std::string>{"tickets 900"}));
    auto* copy = late.Find("Drone")->Get<NetworkView>();
    EXPECT_EQ(copy->ownerActor, 1);
    EXPECT_EQ(copy->viewId, view->viewId);
    EXPECT_FALSE(copy->IsMine());
    EXPECT_TRUE(view->IsMine());
    EXPECT_NEAR(late.Find("Drone")->Position().x, 5.0f, 0.01f);

    // Removing the object removes its kept calls too: the next joiner hears nothing of it.
    master.Network().Remove(*drone);
    ASSERT_TRUE(Run([&] { return late.Find("Drone") == nullptr; }))
        << "the removal never reached the other client";
    Game& later = Start("later");
    Join(later, "Match");
    // The manager's note was sent after the drone's creation and calls. Once it has arrived,
    // anything still kept for the drone would have come before it, which gives the absence check
    // below its meaning.
    ASSERT_TRUE(Run([&] { return later.SceneName() == "Arena" && later.LogOf("Game Manager").size() == 1; }));
    EXPECT_EQ(later.Find("Drone"), nullptr);
}

// The guest is in the room before the first load, so this covers following live loads, twice in a
// row, rather than catching up on joining.
TEST_F(NetworkScene, TheMastersSceneLoadReachesEveryClientInTheRoom) {
    Game& master = Start("master");
    Game& guest = Start("guest");
    master.Client().CreateRoom("Lobby Room", {});
    ASSERT_TRUE(Run([&] { return master.Client().InRoom(); }));
    Join(guest, "Lobby Room");
    master.Network().LoadSceneForRoom("Arena");
    ASSERT_TRUE(Run([&] { return guest.SceneName() == "Arena"; }));
    master.Network().LoadSceneForRoom("Menu");
    ASSERT_TRUE(Run([&] { return guest.SceneName() == "Menu"; }));

    // Only the master loads for the room: the guest's own load stays its own.
    bool refused = false;
    guest.Client().AddListener([&](const RoomEvent& e) {
        // Once set, the flag stays set, so a later event of another kind cannot clear it before
        // Run looks.
        refused =
            refused || (e.kind == K::RequestRefused && e.refusal == engine::net::RoomRefusal::NotMaster);
    });
    guest.Network().LoadSceneForRoom("Arena");
    // Waits for both halves: the guest's own scene changes, and the server's refusal arrives. Only
    // then is the master's scene worth checking, since the request has been decided.
    ASSERT_TRUE(Run([&] { return guest.SceneName() == "Arena" && refused; }));
    EXPECT_EQ(master.SceneName(), "Menu");
}

TEST_F(NetworkScene, OnlyTheOwnerRemovesStreamsOrSendsOwnerOnlyCallsOnItsObject) {
    Game& owner = Start("owner");
    Game& other = Start("other");
    owner.Client().CreateRoom("Duel", {});
    owner.Network().LoadSceneForRoom("Arena");
    ASSERT_TRUE(Run([&] { return owner.Client().InRoom() && owner.SceneName() == "Arena"; }));
    Join(other, "Duel");
    engine::SceneObject* drone = owner.Network().Create("Drone", Vec3(0, 0, 0), engine::Identity());
    ASSERT_TRUE(Run([&] { return other.SceneName() == "Arena" && other.Find("Drone"); }));
    // The id is taken from the owner's view and used by the other player below, as both copies of
    // the drone share it.
    uint32_t viewId = static_cast<uint32_t>(drone->Get<NetworkView>()->viewId);

    std::vector<RoomEvent> refused;
    other.Client().AddListener([&](const RoomEvent& e) {
        if (e.kind == K::RequestRefused) refused.push_back(e);
    });
    // The other player tries what only the owner may, then does what anybody may.
    other.Client().SendCall(viewId, "SyncHealth", CallRecipients::Others, {0.0f});
    other.Client().RemoveObject(viewId);
    other.Client().StreamTransform(viewId, Vec3(99, 99, 99), engine::Identity());
    other.Client().SendCall(viewId, "Note", CallRecipients::Others, {std::string("hit for 30")});
    // Four requests give two refusals, for the owner-only call and the removal; the stream is not
    // expected to report one. The note was sent last, so its arrival shows that the requests
    // before it did not reach the owner's log.
    ASSERT_TRUE(Run([&] { return owner.LogOf("Drone").size() == 1 && refused.size() == 2; }));
    EXPECT_EQ(owner.LogOf("Drone"), (std::vector<std::string>{"hit for 30"}));
    EXPECT_EQ(refused[0].refusal, engine::net::RoomRefusal::NotOwner);
    EXPECT_EQ(refused[1].refusal, engine::net::RoomRefusal::NotOwner);
    EXPECT_NE(owner.Find("Drone"), nullptr);

    // The owner's own stream moves the copy; the stranger's never did.
    drone->SetPosition(Vec3(20, 1, -3));
    ASSERT_TRUE(Run([&] { return glm::length(other.Find("Drone")->Position() - Vec3(20, 1, -3)) < 0.01f; }))
        << "the owner's transform never reached the other client";
    EXPECT_NE(owner.Find("Drone")->Position(), Vec3(99, 99, 99));

    // The owner's owner-only call goes through.
    drone->Get<NetworkView>()->Call("SyncHealth", CallRecipients::Others, {80.0f});
    ASSERT_TRUE(Run([&] { return other.LogOf("Drone").size() == 1; }));
    EXPECT_EQ(other.LogOf("Drone"), (std::vector<std::string>{"health 80"}));
}

TEST_F(NetworkScene, AMastersObjectsGoWithItAndTheNewMasterActsForTheScenesViews) {
    Game& first = Start("first");
    Game& second = Start("second");
    first.Client().CreateRoom("Handover", {});
    first.Network().LoadSceneForRoom("Arena");
    ASSERT_TRUE(Run([&] { return first.Client().InRoom() && first.SceneName() == "Arena"; }));
    Join(second, "Handover");
    first.Network().Create("Drone", Vec3(1, 0, 0), engine::Identity());
    ASSERT_TRUE(Run([&] { return second.Find("Drone") != nullptr; }));
    // The manager comes from the scene, not from a player, so its view counts as belonging to
    // whoever is master, which is still the first player.
    EXPECT_FALSE(second.Find("Game Manager")->Get<NetworkView>()->IsMine());

    first.Client().LeaveRoom();
    // The new master and the drone's removal are awaited together, as they need not show up in the
    // same frame. The manager stays because it is part of the scene.
    ASSERT_TRUE(Run([&] { return second.Client().IsMaster() && second.Find("Drone") == nullptr; }));
    EXPECT_TRUE(second.Find("Game Manager")->Get<NetworkView>()->IsMine());
}

}  // namespace
}  // namespace rooms_test
