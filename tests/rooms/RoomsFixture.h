// Real strikefeed-rooms processes on loopback and game clients that talk to them, for the room tests.
// Every wait is on an event with a deadline: the clients' events are dispatched (as the game's frame
// would) until the condition holds or the deadline passes.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net/RoomClient.h"
#include "servers/rooms/RoomsProcess.h"

namespace rooms_test {

using rooms::ListeningProcess;
using rooms::TicketSigner;

inline std::string TempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("strikefeed-rooms-" + name + "-" + std::to_string(getpid()) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A strikefeed-rooms process serving all five regions on one loopback port.
class RoomsServer {
public:
    RoomsServer(const TicketSigner& signer, const std::string& dir, std::vector<std::string> extra = {},
                const std::string& configText = "{}") {
        std::string config = dir + "/rooms-" + std::to_string(counter_++) + ".json";
        auto settings = nlohmann::json::parse(configText);
        if (!settings.contains("key_file"))
            settings["key_file"] = config + ".key";  // not in the working folder
        std::ofstream(config) << settings.dump();
        std::vector<std::string> args{
            STRIKEFEED_ROOMS_SERVER, "--listen",           "127.0.0.1:0", "--config", config,
            "--ticket-key",          signer.PublicKeyHex()};
        args.insert(args.end(), extra.begin(), extra.end());
        process_ = std::make_unique<ListeningProcess>(args, config + ".log");
    }
    const std::string& Address() const { return process_->Address(); }
    ListeningProcess& Process() { return *process_; }

private:
    static inline int counter_ = 0;
    std::unique_ptr<ListeningProcess> process_;
};

// A game client with every event it has been handed, in order.
class Player {
public:
    Player(std::string address, std::string ticket)
        : client_([address](const std::string&, std::string&) { return address; },
                  [ticket](std::string&) { return ticket; }) {
        client_.AddListener([this](const engine::net::RoomEvent& e) { events.push_back(e); });
    }
    engine::net::RoomClient& operator*() { return client_; }
    engine::net::RoomClient* operator->() { return &client_; }

    std::vector<engine::net::RoomEvent> events;
    // The events of one kind, in order.
    std::vector<engine::net::RoomEvent> Of(engine::net::RoomEvent::Kind kind) const {
        std::vector<engine::net::RoomEvent> out;
        for (auto& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    bool Saw(engine::net::RoomEvent::Kind kind) const { return !Of(kind).empty(); }

private:
    engine::net::RoomClient client_;
};

// Dispatches every player's events until `done` holds; false when `seconds` pass first.
inline bool WaitUntil(const std::vector<Player*>& players, const std::function<bool()>& done,
                      double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        for (Player* p : players)
            (*p)->DispatchEvents();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace rooms_test
