/*
 * Finds or launches the room server process that a game runs for itself. A note in the data
 * folder, server.json, records the process id, address and ticket key, so that a second game can
 * join the server a first one started. Start reads and writes that note under a file lock and
 * Launch spawns the process, while Stop ends only a process that this object launched.
 */
#include "engine/net/EmbeddedRoomsServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/LocalServer.h"

namespace engine::net {

EmbeddedRoomsServer::EmbeddedRoomsServer(std::string dataDir, std::string executable)
    : dataDir_(std::move(dataDir)), executable_(std::move(executable)) {}

EmbeddedRoomsServer::~EmbeddedRoomsServer() {
    Stop();
}

std::string EmbeddedRoomsServer::FindExecutable() const {
    return executable_.empty() ? FindServerExecutable("strikefeed-rooms", "rooms") : executable_;
}

std::string EmbeddedRoomsServer::Start(const std::string& ticketKeyHex, std::string& error) {
    if (!address_.empty() && pid_ > 0) {
        int status = 0;
        // With WNOHANG a result of 0 means the child is still running.
        if (waitpid(pid_, &status, WNOHANG) == 0) return address_;
        pid_ = -1;  // it died: start a fresh one
    }
    std::error_code ignored;
    std::filesystem::create_directories(dataDir_, ignored);
    // One game at a time looks for a running server or starts one, so two windows cannot start two.
    int lock = open((dataDir_ + "/server.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0) flock(lock, LOCK_EX);
    std::string note = dataDir_ + "/server.json";
    std::string found;
    {
        std::ifstream in(note);
        // With exceptions off, a missing or damaged note gives a value that is not an object,
        // which leads to a launch.
        auto json = nlohmann::json::parse(in, nullptr, false);
        // Signal 0 delivers nothing and only tests that the process exists; kill would take 0 or a
        // negative pid as a process group, hence the check before it.
        if (json.is_object() && json.value("pid", 0) > 0 && kill(json.value("pid", 0), 0) == 0 &&
            json.value("ticketKey", "") == ticketKeyHex)
            found = json.value("address", "");
    }
    // For a server found through the note pid_ stays unset, so Stop leaves it to the game that
    // launched it.
    std::string address = found;
    if (address.empty()) {
        address = Launch(ticketKeyHex, error);
        if (!address.empty())
            std::ofstream(note)
                << nlohmann::json{{"pid", pid_}, {"address", address}, {"ticketKey", ticketKeyHex}}.dump();
    }
    // Closing the descriptor releases the lock, by which time a new server's note is written.
    if (lock >= 0) close(lock);
    return address;
}

std::string EmbeddedRoomsServer::Launch(const std::string& ticketKeyHex, std::string& error) {
    std::string config = dataDir_ + "/rooms.json";
    {
        std::ofstream out(config);
        out << nlohmann::json{{"ticket_public_key", ticketKeyHex}, {"key_file", dataDir_ + "/rooms-key.json"}}
                   .dump(2);
        if (!out) {
            error = "The room server's configuration cannot be written to " + config + ".";
            return {};
        }
    }
    std::string executable = FindExecutable();
    std::string log = dataDir_ + "/server.log";
    // Port 0 lets the system pick a free port, so the real address is known only from the result.
    LocalServer server =
        StartLocalServer({executable, "--listen", "127.0.0.1:0", "--config", config}, log, 20);
    if (server.pid < 0) {
        error = "The room server " + executable + " did not start; see " + log + ".";
        return {};
    }
    pid_ = server.pid;
    address_ = server.address;
    return address_;
}

void EmbeddedRoomsServer::Stop() {
    if (pid_ <= 0) return;
    std::error_code ignored;
    // The note goes before the process, so a game that looks from here on does not pick a server
    // that is shutting down.
    std::filesystem::remove(dataDir_ + "/server.json", ignored);
    int pid = pid_;
    StopLocalServer(pid);
    pid_ = -1;
    address_.clear();
}

}  // namespace engine::net
