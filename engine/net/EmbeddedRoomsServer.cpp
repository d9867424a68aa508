#include "engine/net/EmbeddedRoomsServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

namespace engine::net {

EmbeddedRoomsServer::EmbeddedRoomsServer(std::string dataDir, std::string executable)
    : dataDir_(std::move(dataDir)), executable_(std::move(executable)) {}

EmbeddedRoomsServer::~EmbeddedRoomsServer() {
    Stop();
}

std::string EmbeddedRoomsServer::FindExecutable() const {
    if (!executable_.empty()) return executable_;
    std::error_code ignored;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
    for (auto candidate : {self / "strikefeed-rooms", self / ".." / "servers" / "rooms" / "strikefeed-rooms",
                           self / ".." / ".." / "servers" / "rooms" / "strikefeed-rooms"})
        if (std::filesystem::exists(candidate, ignored)) return candidate.string();
    return "strikefeed-rooms";  // looked up on PATH
}

std::string EmbeddedRoomsServer::Start(const std::string& ticketKeyHex, std::string& error) {
    if (!address_.empty() && pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == 0) return address_;
        pid_ = -1;  // it died: start a fresh one
    }
    std::error_code ignored;
    std::filesystem::create_directories(dataDir_, ignored);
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
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = "The room server could not be started (no pipe).";
        return {};
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (logFd >= 0) dup2(logFd, STDERR_FILENO);
        std::vector<std::string> args{executable, "--listen", "127.0.0.1:0", "--config", config};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    if (pid_ < 0) {
        close(out[0]);
        error = "The room server could not be started.";
        return {};
    }
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd fd{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
        char c;
        if (read(out[0], &c, 1) != 1) break;
        line.push_back(c);
    }
    close(out[0]);
    auto at = line.find("listening on ");
    if (at == std::string::npos) {
        Stop();
        error = "The room server " + executable + " did not start; see " + log + ".";
        return {};
    }
    std::string bound = line.substr(at + 13, line.find(' ', at + 13) - at - 13);
    address_ = "127.0.0.1:" + bound.substr(bound.rfind(':') + 1);
    return address_;
}

void EmbeddedRoomsServer::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    address_.clear();
}

}  // namespace engine::net
