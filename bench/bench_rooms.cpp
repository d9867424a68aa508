// Relaying 16-player rooms at 20 Hz: strikefeed-rooms against a Colyseus relay room (bench/colyseus),
// side by side in one run, under the same load from this machine. Every player sends its pose 20 times
// a second and every other player of its room receives it. Measured: relayed messages (one player's pose
// reaching one other player) per CPU-second of the server process, and each client's downstream
// bandwidth. The clients run in other processes or threads; only the server's CPU is counted. Our
// server is also measured with the poses sent as reliable remote calls, one message each, beside the
// transform stream that packs a tick's poses into one datagram per client.
//
//   bench_rooms [--rooms N] [--seconds S] [--match-seconds S] [--no-match]
//       (default 8 rooms, 10 s measured after 3 s of warm-up; a 20 s match)
//
// Before the relay comparison it plays a real match: 16 headless game clients (`strikefeed --headless
// --join`, each signed in to a real strikefeed-accounts) flying their drones in one room of "Multiplayer 1",
// and prints each client's downstream bandwidth from its spawn on (target: 8 kB/s or less).
//
// Needs node and bench/colyseus/node_modules (scripts/bench-rooms installs them with npm). Last line:
// "ratio: N x", our relayed messages per CPU-second over Colyseus's (target: 5 x or more).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/RoomClient.h"
#include "engine/services/AccountsClient.h"
#include "servers/rooms/RoomsProcess.h"
#include "servers/shared/ChildProcess.h"
#include "tests/support/AwaitPending.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::net::RoomClient;
using engine::net::RoomEvent;

constexpr int kPlayers = 16;
constexpr int kRateHz = 20;
constexpr double kWarmup = 3;
constexpr int kUdpIpHeaderBytes = 28;

double ProcessCpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Result {
    double messages = 0;
    double cpuSeconds = 0;
    double seconds = 0;
    double downBytesPerClient = 0;  // per second, as the socket carried it
    double downWithHeaders = 0;     // per second, with UDP/IP (or TCP/IP) headers counted
    double PerCpuSecond() const { return cpuSeconds > 0 ? messages / cpuSeconds : 0; }
};

// `calls`: each pose goes as a reliable remote call to the others instead of on the transform stream.
Result RunOurs(int rooms, double seconds, const std::string& dir, bool calls) {
    rooms::TicketSigner signer;
    std::ofstream(dir + "/rooms.json")
        << R"({"stream_rate_hz": 20, "messages_per_second": 1000, "max_peers": 256, "key_file": ")" << dir
        << R"(/key.json"})";
    rooms::ListeningProcess server({STRIKEFEED_ROOMS_SERVER, "--listen", "127.0.0.1:0", "--config",
                                    dir + "/rooms.json", "--ticket-key", signer.PublicKeyHex()},
                                   dir + "/rooms.log");
    std::vector<std::unique_ptr<RoomClient>> clients;
    std::vector<uint32_t> views;
    long long received = 0;
    bool counting = false;
    for (int i = 0; i < rooms * kPlayers; ++i) {
        std::string name = "bench" + std::to_string(i);
        std::string ticket = signer.Ticket("uid-" + name, name);
        std::string address = server.Address();
        clients.push_back(
            std::make_unique<RoomClient>([address](const std::string&, std::string&) { return address; },
                                         [ticket](std::string&) { return ticket; }));
        clients.back()->AddListener([&](const RoomEvent& e) {
            if (counting && e.kind == RoomEvent::Kind::CallArrived) ++received;
            if (counting && e.kind == RoomEvent::Kind::TransformsArrived)
                received += static_cast<long long>(e.transforms.size());
        });
        clients.back()->Connect("eu");
    }
    auto pump = [&](const std::function<bool()>& done) {
        auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!done() && Clock::now() < deadline) {
            for (auto& c : clients)
                c->DispatchEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    auto all = [&](auto test) {
        return [&, test] {
            for (auto& c : clients)
                if (!test(*c)) return false;
            return true;
        };
    };
    if (!pump(all([](RoomClient& c) { return c.State() == engine::net::ClientState::Connected; })))
        throw std::runtime_error("not every client got into strikefeed-rooms");
    for (int r = 0; r < rooms; ++r) {
        engine::net::RoomSettings settings;
        settings.maxPlayers = kPlayers;
        clients[static_cast<size_t>(r * kPlayers)]->CreateRoom("Bench " + std::to_string(r), settings);
    }
    pump([&] {
        for (int r = 0; r < rooms; ++r)
            if (!clients[static_cast<size_t>(r * kPlayers)]->InRoom()) return false;
        return true;
    });
    for (int r = 0; r < rooms; ++r)
        for (int p = 1; p < kPlayers; ++p)
            clients[static_cast<size_t>(r * kPlayers + p)]->JoinRoom("Bench " + std::to_string(r));
    if (!pump(all([](RoomClient& c) { return c.InRoom(); })))
        throw std::runtime_error("not every client got into a room");
    for (auto& c : clients) {
        views.push_back(c->NewViewId());
        c->CreateObject(views.back(), "MP-Drone", engine::Vec3(0), engine::Identity());
    }

    // 20 Hz: every player moves and streams its pose; everybody's events are handed over each tick.
    auto start = Clock::now();
    auto windowOpen = start + std::chrono::duration<double>(kWarmup);
    auto windowClose = windowOpen + std::chrono::duration<double>(seconds);
    double cpuAtOpen = 0;
    engine::net::NetTraffic trafficAtOpen;
    std::vector<engine::net::NetTraffic> before(clients.size());
    auto next = start;
    for (long tick = 0;; ++tick) {
        auto now = Clock::now();
        if (!counting && now >= windowOpen) {
            counting = true;
            cpuAtOpen = ProcessCpuSeconds(server.Pid());
            for (size_t i = 0; i < clients.size(); ++i)
                before[i] = clients[i]->Traffic();
        }
        if (now >= windowClose) break;
        float t = static_cast<float>(tick) / kRateHz;
        for (size_t i = 0; i < clients.size() && calls; ++i)
            clients[i]->SendCall(views[i], "Pose", engine::net::CallRecipients::Others,
                                 {engine::Vec3(std::sin(t + i), 1, std::cos(t + i)) * 50.0f,
                                  engine::AngleAxis(t * 30, engine::Up())});
        for (size_t i = 0; i < clients.size() && !calls; ++i)
            clients[i]->StreamTransform(views[i], engine::Vec3(std::sin(t + i), 1, std::cos(t + i)) * 50.0f,
                                        engine::AngleAxis(t * 30, engine::Up()));
        for (auto& c : clients)
            c->DispatchEvents();
        next += std::chrono::milliseconds(1000 / kRateHz);
        std::this_thread::sleep_until(next);
    }
    counting = false;
    Result result;
    result.cpuSeconds = ProcessCpuSeconds(server.Pid()) - cpuAtOpen;
    for (auto& c : clients)
        c->DispatchEvents();
    result.messages = static_cast<double>(received);
    result.seconds = seconds;
    double bytes = 0, datagrams = 0;
    for (size_t i = 0; i < clients.size(); ++i) {
        auto after = clients[i]->Traffic();
        bytes += static_cast<double>(after.bytesReceived - before[i].bytesReceived);
        datagrams += static_cast<double>(after.datagramsReceived - before[i].datagramsReceived);
    }
    result.downBytesPerClient = bytes / clients.size() / seconds;
    result.downWithHeaders = (bytes + datagrams * kUdpIpHeaderBytes) / clients.size() / seconds;
    clients.clear();
    server.Stop();
    return result;
}

// A node process with its standard output on a pipe, read line by line.
class NodeProcess {
public:
    NodeProcess(const std::vector<std::string>& args, const std::string& cwd)
        : child_(args, servers::ChildOptions{.workingDirectory = cwd, .searchPath = true}) {}
    // A whole line, or "" when none came in time.
    std::string ReadLine(double seconds) {
        bool whole = false;
        std::string line = child_.ReadLine(seconds, &whole);
        return whole ? line : std::string();
    }
    int Pid() const { return child_.Pid(); }
    bool Running() { return child_.Running(); }

private:
    servers::ChildProcess child_;
};

Result RunColyseus(int rooms, double seconds) {
    std::string dir = STRIKEFEED_COLYSEUS_DIR;
    if (!std::filesystem::exists(dir + "/node_modules/colyseus"))
        throw std::runtime_error(
            "Colyseus is not installed: run scripts/bench-rooms (npm install in bench/colyseus)");
    int port = 20000 + getpid() % 20000;
    NodeProcess server({"node", "server.js", std::to_string(port)}, dir);
    // Colyseus greets with a banner first; the line this server adds comes once it listens.
    for (int line = 0;; ++line) {
        std::string text = server.ReadLine(30);
        if (text.find("colyseus listening") != std::string::npos) break;
        if (line > 200 || (text.empty() && !server.Running()))
            throw std::runtime_error("the Colyseus server did not start");
    }
    // Four client processes share the rooms, so that node on the client side keeps up with 20 Hz.
    int processes = std::min(rooms, 4);
    std::vector<std::unique_ptr<NodeProcess>> clients;
    for (int i = 0; i < processes; ++i) {
        int share = rooms / processes + (i < rooms % processes ? 1 : 0);
        clients.push_back(std::make_unique<NodeProcess>(
            std::vector<std::string>{"node", "client.js", std::to_string(port), std::to_string(share),
                                     std::to_string(kPlayers), std::to_string(kRateHz),
                                     std::to_string(kWarmup), std::to_string(seconds)},
            dir));
    }
    for (auto& c : clients)
        if (c->ReadLine(60) != "measuring") throw std::runtime_error("a Colyseus client did not get going");
    double cpuAtOpen = ProcessCpuSeconds(server.Pid());
    Result result;
    double bytes = 0, clientCount = 0, received = 0;
    for (auto& c : clients) {
        auto totals = nlohmann::json::parse(c->ReadLine(seconds + 60), nullptr, false);
        if (!totals.is_object()) throw std::runtime_error("a Colyseus client gave no totals");
        if (result.cpuSeconds == 0) result.cpuSeconds = ProcessCpuSeconds(server.Pid()) - cpuAtOpen;
        received += totals["received"].get<double>();
        bytes += totals["bytes"].get<double>();
        clientCount += totals["clients"].get<double>();
    }
    result.messages = received;
    result.seconds = seconds;
    result.downBytesPerClient = bytes / clientCount / seconds;
    // Each message is one WebSocket frame (2 header bytes at this size), about one to a TCP segment (40
    // bytes of TCP/IP headers): an estimate, as TCP may coalesce segments.
    result.downWithHeaders = (bytes + received * (2 + 40)) / clientCount / seconds;
    return result;
}

void Print(const char* who, const Result& r, int rooms) {
    std::printf(
        "%-16s %d rooms x %d players at %d Hz: %.0f relayed in %.0f s, server CPU %.2f s -> %.0f "
        "messages/CPU-s; "
        "per client down %.0f B/s (%.0f B/s with IP headers)\n",
        who, rooms, kPlayers, kRateHz, r.messages, r.seconds, r.cpuSeconds, r.PerCpuSecond(),
        r.downBytesPerClient, r.downWithHeaders);
}

}  // namespace

// ---- a real 16-player match ----

// A headless game client in the match; its standard output goes to a file in its data directory.
class MatchClient {
public:
    MatchClient(const std::string& dataDir, const std::vector<std::string>& env, double seconds)
        : out_(dataDir + "/stdout.txt"),
          child_({STRIKEFEED_GAME, "--headless", "--join", "eu/Bench Match", "--as", "drone", "--input",
                  STRIKEFEED_BENCH_FLIGHT, "--seconds", std::to_string(seconds), "--data-dir", dataDir},
                 servers::ChildOptions{
                     .stdoutFile = out_, .stderrFile = dataDir + "/stderr.txt", .environment = env}) {}
    std::string Output() const { return servers::ReadWholeFile(out_); }
    bool Wait(double seconds) { return child_.Wait(seconds) >= 0; }

private:
    std::string out_;
    servers::ChildProcess child_;
};

// Downstream bytes per second of each client that reported its traffic, in kB/s.
std::vector<double> RunMatch(const std::string& dir, double seconds) {
    namespace fs = std::filesystem;
    fs::create_directories(dir + "/accounts");
    rooms::ListeningProcess accounts(
        {STRIKEFEED_ACCOUNTS_SERVER, "--listen", "127.0.0.1:0", "--data-dir", dir + "/accounts"},
        dir + "/accounts.log");
    const std::string accountsAddress = accounts.Address();
    auto resolve = [accountsAddress](std::string&) { return accountsAddress; };
    engine::services::AccountsClient keyClient(resolve, dir + "/key-session.json");
    auto key = keyClient.RequestTicketKey();
    if (!game_test::AwaitPending(key, keyClient))
        throw std::runtime_error("no ticket key: " + key.Error().message);
    std::ofstream(dir + "/match-rooms.json") << nlohmann::json{{"ticket_public_key", key.Value()}}.dump();
    rooms::ListeningProcess server(
        {STRIKEFEED_ROOMS_SERVER, "--listen", "127.0.0.1:0", "--config", dir + "/match-rooms.json"},
        dir + "/match-rooms.log");
    const std::vector<std::string> env{"STRIKEFEED_ACCOUNTS_ADDRESS=" + accountsAddress,
                                       "STRIKEFEED_ROOMS_ADDRESS=" + server.Address()};
    std::vector<std::string> dataDirs;
    for (int i = 0; i < kPlayers; ++i) {
        const std::string name = "pilot" + std::to_string(i);
        const std::string data = dir + "/" + name;
        fs::create_directories(data);
        engine::services::AccountsClient client(resolve, data + "/session.json");
        auto user = client.CreateUser(name + "@example.org", "correct horse battery");
        if (!game_test::AwaitPending(user, client))
            throw std::runtime_error("no account: " + user.Error().message);
        std::ofstream(data + "/preferences.json")
            << nlohmann::json{{"version", 1},
                              {"values", {{"Username", {{"type", "string"}, {"value", name}}}}}}
                   .dump();
        dataDirs.push_back(data);
    }
    // The first client makes the room and loads the match; the others join it once it is there.
    std::vector<std::unique_ptr<MatchClient>> clients;
    clients.push_back(std::make_unique<MatchClient>(dataDirs[0], env, seconds + 15));
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (clients[0]->Output().find("spawned") == std::string::npos) {
        if (Clock::now() > deadline) throw std::runtime_error("the first match client never spawned");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (int i = 1; i < kPlayers; ++i)
        clients.push_back(std::make_unique<MatchClient>(dataDirs[static_cast<size_t>(i)], env, seconds));
    std::vector<double> down;
    for (auto& c : clients) {
        c->Wait(seconds + 90);
        const std::string out = c->Output();
        auto at = out.find("room traffic: ");
        if (at == std::string::npos) continue;
        unsigned long long bytesDown = 0, bytesUp = 0;
        double spent = 0;
        if (std::sscanf(out.c_str() + at, "room traffic: %llu bytes down, %llu bytes up in %lf s", &bytesDown,
                        &bytesUp, &spent) == 3 &&
            spent > 1)
            down.push_back(static_cast<double>(bytesDown) / spent / 1000.0);
    }
    return down;
}

int main(int argc, char** argv) {
    int rooms = 8;
    double seconds = 10, matchSeconds = 20;
    bool match = true;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--no-match")
            match = false;
        else if (flag == "--rooms" && i + 1 < argc)
            rooms = std::stoi(argv[++i]);
        else if (flag == "--seconds" && i + 1 < argc)
            seconds = std::stod(argv[++i]);
        else if (flag == "--match-seconds" && i + 1 < argc)
            matchSeconds = std::stod(argv[++i]);
    }
    engine::log::SetEchoLevel(engine::LogLevel::Error);
    std::string dir =
        (std::filesystem::temp_directory_path() / ("strikefeed-bench-rooms-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(dir);
    try {
        if (match) {
            std::vector<double> down = RunMatch(dir + "/match", matchSeconds);
            if (down.empty()) throw std::runtime_error("no match client reported its traffic");
            std::sort(down.begin(), down.end());
            std::printf(
                "match: %zu of %d game clients in \"Multiplayer 1\", down per client: median %.2f kB/s, "
                "highest %.2f kB/s\n",
                down.size(), kPlayers, down[down.size() / 2], down.back());
        }
        Result ours = RunOurs(rooms, seconds, dir, false);
        Print("strikefeed-rooms", ours, rooms);
        // The same poses as reliable remote calls, one message each: no batching of streams to help.
        Result ourCalls = RunOurs(rooms, seconds, dir, true);
        Print("  ... as calls", ourCalls, rooms);
        Result theirs = RunColyseus(rooms, seconds);
        Print("colyseus", theirs, rooms);
        std::filesystem::remove_all(dir);
        if (theirs.PerCpuSecond() > 0)
            std::printf("calls against colyseus: %.1f x\n", ourCalls.PerCpuSecond() / theirs.PerCpuSecond());
        std::printf("ratio: %.1f x\n",
                    theirs.PerCpuSecond() > 0 ? ours.PerCpuSecond() / theirs.PerCpuSecond() : 0.0);
    } catch (const std::exception& e) {
        std::filesystem::remove_all(dir);
        std::fprintf(stderr, "bench_rooms: %s\n", e.what());
        return 1;
    }
    return 0;
}
