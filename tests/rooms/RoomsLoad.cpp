// rooms_load: a crowd of headless room clients against real strikefeed-rooms processes on loopback.
//
// Players fill rooms, each makes a networked object, streams its transform and sends calls, some kept for
// late joiners; meanwhile attackers join the rooms and send malformed packets, some players vanish
// without a word and late joiners take their places. At the end every room must be consistent: all its
// members agree on who is in it, who the master is, which objects exist and, for each object, the calls
// kept on it in the order they were sent; the lobby counts the same players; the server still runs.
//
//   rooms_load [--rooms N] [--players N] [--seconds S] [--malformed N] [--vanish N] [--server PATH]
//
// Exit code 0 when every room ends consistent, 1 otherwise (each inconsistency is printed).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/RoomClient.h"
#include "servers/rooms/RoomsProcess.h"
#include "servers/shared/RoomProtocol.h"

namespace {

using engine::net::CallRecipients;
using engine::net::ClientState;
using engine::net::RoomClient;
using engine::net::RoomEvent;
using K = RoomEvent::Kind;
using Clock = std::chrono::steady_clock;

// The defaults give 20 rooms of 10, or 200 clients. Rooms are created for 16 players, so --players
// has to stay below that to leave seats for the clients that send malformed packets.
struct Options {
    int rooms = 20;
    int players = 10;  // per room
    double seconds = 10;
    int malformed = 1000;
    int vanish = 20;
    std::string server = STRIKEFEED_ROOMS_SERVER;
};

// What one client has seen of its room.
struct View {
    std::map<uint32_t, int> objects;                    // view id -> owner
    std::map<uint32_t, std::vector<std::string>> kept;  // view id -> kept calls, in arrival order
    int lastDeparted = 0;
};

// One client and its own account of the room. OnEvent runs inside DispatchEvents, so the view
// changes only there and where main records what the bot itself sent. The flags are set once and
// stay set.
class Bot {
public:
    Bot(const std::string& address, std::string ticket, std::string name)
        : name(std::move(name)),
          client([address](const std::string&, std::string&) { return address; },
                 [ticket](std::string&) { return ticket; }) {
        client.AddListener([this](const RoomEvent& e) { OnEvent(e); });
    }
    void OnEvent(const RoomEvent& e) {
        switch (e.kind) {
            case K::RoomEntered:
                // A fresh entry starts from nothing, so a late joiner's view holds just what
                // reached it after it came in. That is what the final check relies on.
                view = {};
                break;
            case K::Disconnected:
                disconnected = true;
                break;
            case K::ConnectFailed:
                failed = true;
                break;
            case K::JoinRefused:
            case K::CreateRefused:
                refused = true;
                break;
            case K::ObjectArrived:
                view.objects[e.viewId] = e.owner;
                break;
            case K::ObjectRemoved:
                view.objects.erase(e.viewId);
                view.kept.erase(e.viewId);
                break;
            case K::CallArrived:
                // "Passing" calls are load and leave no trace in the view. A "Kept" call must
                // carry its text as the first argument, or at() or get throws.
                if (e.method == "Kept")
                    view.kept[e.viewId].push_back(std::get<std::string>(e.arguments.at(0)));
                break;
            default:
                break;
        }
    }

    std::string name;
    RoomClient client;
    View view;
    // Zero until the bot has made its object; the final check leaves out bots that still have zero
    // here.
    uint32_t ownView = 0;
    // For a player, the number of its last kept call. For a bot that sends malformed packets, 1
    // once its packet is out.
    int keptSent = 0;
    bool disconnected = false;
    bool failed = false;
    bool refused = false;
    bool attacker = false;
    bool gone = false;  // vanished on purpose
    // A nextCall still at its default value also means that the bot has not yet asked to join a
    // room, which keeps the main loop from asking twice.
    Clock::time_point nextStream{}, nextCall{};
};

// Picks one of five kinds of bad packet with about equal chance, drawing from the run's shared
// generator.
std::vector<uint8_t> Malformed(std::mt19937& random) {
    namespace wire = rooms::wire;
    switch (random() % 5) {
        case 0: {  // an unknown message type
            std::vector<uint8_t> p(1 + random() % 40);
            for (auto& b : p)
                b = static_cast<uint8_t>(random());
            // Overwrites the random first byte with a type from 200 to 255; the rest, up to 39
            // bytes, stays noise.
            p[0] = static_cast<uint8_t>(200 + random() % 56);
            return p;
        }
        case 1: {  // a cut-off call
            auto p = wire::Encode(
                wire::SendCall{1, "Kept", wire::Recipients::Others, 0, {std::string("payload"), 3.0f}});
            // Keeps at least the first byte and cuts at least one: a packet of 20 bytes ends up
            // with 1 to 19.
            p.resize(1 + random() % (p.size() - 1));
            return p;
        }
        case 2: {  // a valid message with a byte too many
            auto p = wire::Encode(wire::CreateObject{1, "Crate", {1, 2, 3}, {0, 0, 0, 1}, {}});
            p.push_back(static_cast<uint8_t>(random()));
            return p;
        }
        case 3:
            return wire::Encode(wire::Welcome{});  // a message only the server sends
        default: {                                 // a count far past its bound
            auto p = wire::Encode(wire::StreamUp{});
            p.push_back(0xFF);
            p.push_back(0x7F);
            // Index 1 exists however short the encoded message is, because two bytes have just
            // been added.
            p[1] = 0xFF;
            return p;
        }
    }
}

// Dispatches before testing, so `done` sees the latest events. It covers the bots in the vector
// alone; a client kept elsewhere must be dispatched by `done` itself.
bool Pump(std::vector<std::unique_ptr<Bot>>& bots, const std::function<bool()>& done, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        for (auto& b : bots)
            b->client.DispatchEvents();
        if (done()) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Arguments are taken in pairs, so a last flag without a value is passed over: in "--rooms 5
    // --vanish" only the rooms are read.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--rooms")
            o.rooms = std::stoi(value);
        else if (flag == "--players")
            o.players = std::stoi(value);
        else if (flag == "--seconds")
            o.seconds = std::stod(value);
        else if (flag == "--malformed")
            o.malformed = std::stoi(value);
        else if (flag == "--vanish")
            o.vanish = std::stoi(value);
        else if (flag == "--server")
            o.server = value;
        else {
            std::cerr << "rooms_load: unknown option " << flag << "\n";
            return 2;
        }
    }
    engine::log::SetEchoLevel(engine::LogLevel::Error);
    std::string dir =
        (std::filesystem::temp_directory_path() / ("strikefeed-rooms-load-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(dir);
    rooms::TicketSigner signer;
    // The idle timeout is 3 seconds, and the rooms get 30 seconds to settle at the end, so ten
    // timeouts fit into that wait. The stream closes with this statement, before the server reads
    // the file.
    std::ofstream(dir + "/rooms.json")
        << R"({"idle_timeout_ms": 3000, "key_file": ")" << dir << R"(/key.json"})";
    rooms::ListeningProcess server({o.server, "--listen", "127.0.0.1:0", "--config", dir + "/rooms.json",
                                    "--ticket-key", signer.PublicKeyHex()},
                                   dir + "/server.log");
    // The fixed seed repeats the same sequence of numbers in each run, though timing still decides
    // which bot draws which number.
    std::mt19937 random(2026);
    int serial = 0;
    auto make = [&](const std::string& prefix) {
        // One serial runs across all prefixes, so no two bots share a name or user id: after 200
        // players the next bot is number 201, whatever its prefix.
        std::string name = prefix + std::to_string(++serial);
        return std::make_unique<Bot>(server.Address(), signer.Ticket("uid-" + name, name), name);
    };
    std::vector<std::unique_ptr<Bot>> bots;
    auto roomName = [](int r) {
        char text[32];
        // Room indices count from 0 and names from 1: index 0 is "Load 01" and index 19 is "Load
        // 20".
        std::snprintf(text, sizeof text, "Load %02d", r + 1);
        return std::string(text);
    };
    auto started = Clock::now();

    // Everybody connects; the first of each room creates it, the rest join.
    for (int r = 0; r < o.rooms; ++r)
        for (int p = 0; p < o.players; ++p) {
            // Bots are stored room by room, and the code below finds them by r * players + p. With
            // 10 players, the host of room index 2 is bot 20.
            bots.push_back(make("player"));
            bots.back()->client.Connect("eu");
        }
    if (!Pump(
            bots,
            [&] {
                for (auto& b : bots)
                    if (b->client.State() != ClientState::Connected) return false;
                return true;
            },
            60)) {
        std::cerr << "rooms_load: not every player got in\n";
        return 1;
    }
    // Who ought to be in each room, which is the yardstick for the final check. The pointers stay
    // good while the vector grows because each Bot has its own allocation, and bots listed here
    // are not erased from it.
    std::map<std::string, std::vector<Bot*>> members;
    for (int r = 0; r < o.rooms; ++r) {
        engine::net::RoomSettings settings;
        // With 10 players this leaves six seats for late joiners and for the bots that send
        // malformed packets.
        settings.maxPlayers = 16;
        Bot* host = bots[static_cast<size_t>(r * o.players)].get();
        host->client.CreateRoom(roomName(r), settings);
        members[roomName(r)].push_back(host);
    }
    // Joining needs the room to exist, so the hosts go first. The result is not tested here
    // because a host without a room also fails the wait for all bots below.
    Pump(
        bots,
        [&] {
            for (auto& [room, list] : members)
                if (!list[0]->client.InRoom()) return false;
            return true;
        },
        30);
    for (int r = 0; r < o.rooms; ++r)
        for (int p = 1; p < o.players; ++p) {
            Bot* b = bots[static_cast<size_t>(r * o.players + p)].get();
            b->client.JoinRoom(roomName(r));
            members[roomName(r)].push_back(b);
        }
    if (!Pump(
            bots,
            [&] {
                for (auto& b : bots)
                    if (!b->client.InRoom()) return false;
                return true;
            },
            60)) {
        std::cerr << "rooms_load: not every player got into a room\n";
        return 1;
    }
    std::printf("%zu players in %d rooms after %.1f s\n", bots.size(), o.rooms,
                std::chrono::duration<double>(Clock::now() - started).count());

    // One step of an ordinary player, run on each pass of the main loop. Late joiners go through
    // it too, and start as soon as they are in their room.
    auto act = [&](Bot& b, Clock::time_point now) {
        if (b.gone || b.attacker || !b.client.InRoom()) return;
        if (b.ownView == 0) {
            b.ownView = b.client.NewViewId();
            b.client.CreateObject(b.ownView, "Crate", engine::Vec3(0), engine::Identity());
            // The bot enters its own object by hand, since the final check expects it in the
            // owner's view as well as in everybody else's.
            b.view.objects[b.ownView] = b.client.LocalActor();
        }
        if (now >= b.nextStream) {
            float t = std::chrono::duration<float>(now - started).count();
            // The object moves on a circle of radius 10 around the origin: at t = 0 it is at (0,
            // 0, 10), a quarter turn later at (10, 0, 0).
            b.client.StreamTransform(b.ownView, engine::Vec3(std::sin(t), 0, std::cos(t)) * 10.0f,
                                     engine::Identity());
            // Keeps to the client's own rate in whole milliseconds: a rate of 30 gives a gap of
            // 33.
            b.nextStream = now + std::chrono::milliseconds(1000 / b.client.StreamRateHz());
        }
        if (now >= b.nextCall) {
            // The running number makes each text unique, as in "player7#1" and "player7#2", so a
            // lost, doubled or swapped call shows up when the lists are compared.
            std::string text = b.name + "#" + std::to_string(++b.keptSent);
            b.client.SendCall(b.ownView, "Kept", CallRecipients::OthersAndLateJoiners, {text});
            // The call goes to others, so the sender notes it here. This list, in sending order,
            // is what every other member's copy is measured against.
            b.view.kept[b.ownView].push_back(text);
            b.client.SendCall(b.ownView, "Passing", CallRecipients::Others, {1, 2.0f});
            // The next pair of calls follows after 200 to 499 ms, so the bots drift apart and do
            // not send in step.
            b.nextCall = now + std::chrono::milliseconds(200 + random() % 300);
        }
    };

    // The busy part: traffic, attackers, players vanishing and late joiners taking their places.
    int malformedSent = 0, vanished = 0, lateJoiners = 0;
    std::vector<Bot*> attackers;
    auto busyUntil = Clock::now() + std::chrono::duration<double>(o.seconds);
    auto nextVanish = Clock::now() + std::chrono::milliseconds(500);
    // Both conditions must end, so the run goes past --seconds when malformed packets are still
    // owed.
    while (Clock::now() < busyUntil || malformedSent < o.malformed) {
        auto now = Clock::now();
        for (auto& b : bots)
            b->client.DispatchEvents();
        for (auto& b : bots)
            act(*b, now);
        // Attackers: at most 40 at a time, each joins a room (or stays in the lobby) and sends one bad
        // packet.
        std::erase_if(attackers, [&](Bot* a) { return a->disconnected || a->failed; });
        std::erase_if(bots, [](auto& b) { return b->attacker && (b->disconnected || b->failed); });
        // Waiting bots count as packets already sent, so the total cannot pass the quota: with 985
        // of 1000 sent and 15 in the list, no more are started. A place frees up when a bot is
        // disconnected or fails to connect.
        while (attackers.size() < 40 && malformedSent + static_cast<int>(attackers.size()) < o.malformed) {
            bots.push_back(make("attacker"));
            bots.back()->attacker = true;
            bots.back()->client.Connect("eu");
            attackers.push_back(bots.back().get());
        }
        for (Bot* a : attackers) {
            if (a->keptSent != 0) continue;
            // Each of these bots decides once, when it has connected: about one in four sends from
            // the lobby, the others ask for a random room and wait for the answer.
            if (a->client.State() == ClientState::Connected && !a->refused &&
                a->nextCall == Clock::time_point{}) {
                if (random() % 4 == 0) {
                    a->keptSent = 1;  // attacks from the lobby
                    a->client.SendRawForTesting(Malformed(random));
                    ++malformedSent;
                } else {
                    a->client.JoinRoom(roomName(static_cast<int>(random() % static_cast<unsigned>(o.rooms))));
                    a->nextCall = now;
                }
            } else if (a->client.InRoom() || a->refused) {
                // A refused bot, for instance when the room is full, sends its packet anyway, from
                // outside the room.
                a->keptSent = 1;
                a->client.SendRawForTesting(Malformed(random));
                ++malformedSent;
            }
        }
        if (vanished < o.vanish && now >= nextVanish) {
            // A player vanishes; a newcomer joins that room in its place and must catch up.
            auto& list = members[roomName(vanished % o.rooms)];
            // The list keeps its size, since a newcomer is added for each one removed. Any member
            // can be picked, the host and earlier newcomers included.
            Bot* victim = list[static_cast<size_t>(random() % list.size())];
            victim->client.CutConnectionForTesting();
            victim->gone = true;
            // Off the list, the victim is no longer expected by the final check, so the others
            // must have lost both the member and its object.
            std::erase(list, victim);
            ++vanished;
            bots.push_back(make("late"));
            bots.back()->client.Connect("eu");
            list.push_back(bots.back().get());
            ++lateJoiners;
            // Spreads the departures over about half the run: 10 seconds and 20 players give a gap
            // of 250 ms, so the last one goes about 5.25 s in.
            nextVanish = now + std::chrono::milliseconds(
                                   static_cast<int>(o.seconds * 1000 / std::max(1, o.vanish) / 2));
        }
        for (auto& [room, list] : members)
            for (Bot* b : list)
                if (b->client.State() == ClientState::Connected && !b->client.InRoom() &&
                    b->nextCall == Clock::time_point{}) {
                    b->client.JoinRoom(room);
                    // Marks the request as made, so the newcomer asks once, and also holds back
                    // its first calls for 300 ms.
                    b->nextCall = now + std::chrono::milliseconds(300);
                }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("sent %d malformed packets; %d players vanished, %d late joiners came\n", malformedSent,
                vanished, lateJoiners);
    {
        // Linux gives the server's current (VmRSS) and peak (VmHWM) resident memory here. It must
        // be read while the process still exists.
        std::ifstream status("/proc/" + std::to_string(server.Pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("VmRSS") || line.starts_with("VmHWM"))
                std::printf("server %s\n", line.c_str());
    }

    // Quiet: every room must settle to one story.
    auto browser = make("browser");
    // The browser is not in `bots`, so each wait that needs it has to dispatch its events
    // separately.
    browser->client.Connect("eu");
    Pump(
        bots,
        [&] {
            browser->client.DispatchEvents();
            return browser->client.State() == ClientState::Connected;
        },
        20);
    browser->client.EnterLobby();
    std::vector<std::string> faults;
    // Polled with report off until it holds, then run once with report on if it never did. Since
    // `act` no longer runs, the lists of kept calls have stopped growing at their senders and the
    // others can catch up.
    auto consistent = [&](bool report) {
        browser->client.DispatchEvents();
        bool ok = server.Running();
        if (!ok && report) faults.push_back("the server process died");
        for (auto& entry : members) {
            // Named copies, not structured bindings: clang 14 (the fuzz build) cannot capture those.
            const std::string& room = entry.first;
            auto& list = entry.second;
            std::set<int> actors;
            // The expected members are the actor numbers that the bots on the list hold for
            // themselves.
            for (Bot* b : list)
                actors.insert(b->client.LocalActor());
            for (Bot* b : list) {
                auto say = [&](const std::string& what) {
                    ok = false;
                    if (report) faults.push_back(room + ", " + b->name + ": " + what);
                };
                if (!b->client.InRoom() || b->client.Room().name != room) {
                    say("not in the room");
                    // The remaining checks read this client's room, which means nothing if it is
                    // in none or in another.
                    continue;
                }
                std::set<int> seen;
                for (auto& m : b->client.Room().members)
                    seen.insert(m.actorNumber);
                // Comparing whole sets also catches strangers: a vanished player or a
                // malformed-packet bot still listed makes the room inconsistent.
                if (seen != actors)
                    say("sees " + std::to_string(seen.size()) + " members, not " +
                        std::to_string(actors.size()));
                if (b->client.Room().masterActor != list[0]->client.Room().masterActor)
                    say("has another master");
                // Agreement is not enough, because all members could still name a master who has
                // left.
                if (!actors.count(b->client.Room().masterActor)) say("has a master who is not in the room");
                std::set<uint32_t> expected;
                for (Bot* m : list)
                    if (m->ownView) expected.insert(m->ownView);
                std::set<uint32_t> objects;
                for (auto& [id, owner] : b->view.objects)
                    objects.insert(id);
                if (objects != expected)
                    say("sees " + std::to_string(objects.size()) + " objects, not " +
                        std::to_string(expected.size()));
                // Compares contents and order, not just length, so the message can show two equal
                // numbers when calls arrived in another order. Looking up a missing entry creates
                // an empty list, which matches a sender that has sent nothing.
                for (Bot* m : list)
                    if (m->ownView && b->view.kept[m->ownView] != m->view.kept[m->ownView])
                        say("has " + std::to_string(b->view.kept[m->ownView].size()) + " kept calls of " +
                            m->name + ", who sent " + std::to_string(m->view.kept[m->ownView].size()));
            }
            auto listed = browser->client.LobbyRooms().find(room);
            if (listed == browser->client.LobbyRooms().end() ||
                listed->second.playerCount != static_cast<int>(list.size())) {
                ok = false;
                if (report)
                    faults.push_back(room + ": the lobby lists " +
                                     (listed == browser->client.LobbyRooms().end()
                                          ? std::string("nothing")
                                          : std::to_string(listed->second.playerCount)) +
                                     " players, not " + std::to_string(list.size()));
            }
        }
        return ok;
    };
    // Rooms may disagree for a while as departures and late calls come through; one moment in
    // which everything matches is enough.
    bool settled = Pump(
        bots, [&] { return consistent(false); }, 30);
    if (!settled) consistent(true);
    size_t players = 0;
    for (auto& [room, list] : members)
        players += list.size();
    std::printf("%zu players in %zu rooms at the end, %s\n", players, members.size(),
                settled ? "every room consistent" : "INCONSISTENT");
    for (auto& f : faults)
        std::printf("  %s\n", f.c_str());
    // The clients go first, then the server, and the directory last because the server's log and
    // key file are in it.
    bots.clear();
    browser.reset();
    server.Stop();
    std::filesystem::remove_all(dir);
    return settled ? 0 : 1;
}
