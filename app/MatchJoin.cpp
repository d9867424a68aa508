/*
 * Takes a client from start to spawn in steps driven from two sides: room events carry it from the
 * connection into the room, and the frame hook starts the connection and later spawns the player.
 * Between them OnSceneLoaded starts the frame count that the hook waits on. A step that cannot go
 * on ends in Fail, which keeps the reason and asks the runtime to quit. What is printed to stdout
 * is flushed at once, so a program reading the pipe sees each line as it happens.
 */
#include "app/MatchJoin.h"

#include <cstdio>

#include "Scripts/multiplayer/GameManager.h"
#include "engine/core/Log.h"
#include "engine/net/RoomsSystem.h"
#include "engine/scene/Scene.h"

namespace app {

namespace {
// The room's creator loads the scene by this name and OnSceneLoaded compares against it, so both
// must use the same text.
constexpr const char* kMatchScene = "Multiplayer 1";
}

// Registers for events but does not connect yet; that waits for the first AfterFrameHooks. The
// listener captures `this`, which is why the destructor has to remove it.
MatchJoin::MatchJoin(engine::Runtime& runtime, std::string region, std::string room, std::string side)
    : runtime_(runtime), region_(std::move(region)), room_(std::move(room)), side_(std::move(side)) {
    if (engine::net::RoomClient* client = engine::net::Rooms(runtime_))
        listener_ = client->AddListener([this](const engine::net::RoomEvent& e) { OnEvent(e); });
}

MatchJoin::~MatchJoin() {
    engine::net::RoomClient* client = engine::net::Rooms(runtime_);
    // A failure can come after spawned_ is set but before the starting counts are taken, as with a
    // missing soldier template; the failure_ test keeps a meaningless total from being printed
    // then.
    if (client && spawned_ && failure_.empty()) {
        // bench_rooms reads this line: what one player's match costs on the wire, from its spawn on.
        const engine::net::NetTraffic traffic = client->Traffic();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - spawnTime_).count();
        std::printf("room traffic: %llu bytes down, %llu bytes up in %.2f s since spawning\n",
                    static_cast<unsigned long long>(traffic.bytesReceived - spawnBytesReceived_),
                    static_cast<unsigned long long>(traffic.bytesSent - spawnBytesSent_), seconds);
        std::fflush(stdout);
    }
    if (client && listener_) client->RemoveListener(listener_);
}

// The first reason is kept. A later one, such as a disconnection following a refused join, is
// neither logged nor allowed to replace it.
void MatchJoin::Fail(const std::string& why) {
    if (!failure_.empty()) return;
    failure_ = why;
    engine::log::Error("--join: " + why);
    runtime_.RequestQuit();
}

void MatchJoin::OnEvent(const engine::net::RoomEvent& e) {
    using Kind = engine::net::RoomEvent::Kind;
    engine::net::RoomClient* client = engine::net::Rooms(runtime_);
    if (!client) return;
    switch (e.kind) {
        case Kind::Connected:
            client->JoinRoom(room_);
            break;
        case Kind::ConnectFailed:
            Fail("could not connect to the region \"" + region_ + "\": " + e.message);
            break;
        case Kind::JoinRefused:
            // A room that does not exist is made here. If another client makes it first, the
            // creation is refused with NameTaken and the case below goes back to joining.
            if (e.refusal == engine::net::RoomRefusal::NoSuchRoom) {
                engine::net::RoomSettings settings;
                settings.properties = {{"MapName", "MULTIPLAYER 1"}};
                settings.lobbyProperties = {"MapName"};
                client->CreateRoom(room_, settings);
            } else {
                Fail("the room \"" + room_ + "\" refused to take this client: " + e.message);
            }
            break;
        case Kind::CreateRefused:
            // Made by another client at the same moment: join that one.
            if (e.refusal == engine::net::RoomRefusal::NameTaken)
                client->JoinRoom(room_);
            else
                Fail("the room \"" + room_ + "\" could not be made: " + e.message);
            break;
        case Kind::RoomEntered:
            std::printf("joined \"%s\" as player %d%s\n", room_.c_str(), client->LocalActor(),
                        e.created ? " (master)" : "");
            std::fflush(stdout);
            // Only the client that made the room loads the match; one that joined waits for the
            // room to bring it there.
            if (e.created)
                if (engine::net::NetworkScene* network = engine::net::Network(runtime_))
                    network->LoadSceneForRoom(kMatchScene);
            break;
        case Kind::Disconnected:
            if (started_) Fail("the connection ended: " + e.message);
            break;
        default:
            break;
    }
}

void MatchJoin::OnSceneLoaded(engine::Scene& scene) {
    // Each load of the match scene starts the count again at 0, while -1 keeps AfterFrameHooks
    // from spawning in another scene.
    framesInMatch_ = scene.Name() == kMatchScene ? 0 : -1;
    // A match that ends sends everyone to the menu: the headless client's work is done.
    if (spawned_ && scene.Name() != kMatchScene) {
        std::printf("the match is over\n");
        std::fflush(stdout);
        runtime_.RequestQuit();
    }
}

void MatchJoin::AfterFrameHooks() {
    engine::net::RoomClient* client = engine::net::Rooms(runtime_);
    if (!client) {
        Fail("this game has no room client");
        return;
    }
    if (!started_) {
        // Set before Connect, so the hook connects once and a Disconnected event raised during the
        // call already counts as a failure.
        started_ = true;
        client->Connect(region_);
        return;
    }
    // Frames spent outside the room are not counted. Once inside, the first pass raises the count
    // from 0 to 1 and returns, and the second raises it to 2 and goes on to spawn.
    if (spawned_ || framesInMatch_ < 0 || !client->InRoom()) return;
    // The manager decides the side on its first frame; spawn on the frame after.
    if (++framesInMatch_ < 2) return;
    game::GameManager* manager = game::FindGameManager(runtime_.GetScene());
    if (!manager) {
        Fail("\"Multiplayer 1\" has no match manager");
        return;
    }
    // Set before the checks below, because Fail only requests the quit: a further frame before the
    // end must not try to spawn again.
    spawned_ = true;
    if (side_ == "soldier") {
        if (manager->soldierName.empty() || !runtime_.Content().HasTemplate(manager->soldierName)) {
            Fail("--as soldier: the match has no soldier template \"" + manager->soldierName + "\"");
            return;
        }
        manager->SelectHuman();
        manager->SpawnHuman();
    } else {
        manager->SelectDrone();
        manager->SpawnDrone();
    }
    // The starting point for the destructor's report, which subtracts it from the final counts:
    // 5000 bytes received by now and 12000 at the end are reported as 7000 down.
    const engine::net::NetTraffic traffic = client->Traffic();
    spawnBytesReceived_ = traffic.bytesReceived;
    spawnBytesSent_ = traffic.bytesSent;
    spawnTime_ = std::chrono::steady_clock::now();
    std::printf("spawned as a %s\n", side_.c_str());
    std::fflush(stdout);
}

}  // namespace app
