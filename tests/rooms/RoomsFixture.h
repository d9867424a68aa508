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

#include "engine/net/RoomClient.h"
#include "servers/shared/AccountTicket.h"

namespace rooms_test {

// A child process whose first line of standard output says "listening on HOST:PORT".
class ListeningProcess {
public:
    // Forks and runs args[0], then blocks until the child reports its address or 30 seconds pass.
    // If no address comes, it throws with the child's log in the message.
    ListeningProcess(std::vector<std::string> args, std::string logFile) : logFile_(std::move(logFile)) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            // Append mode keeps what an earlier process wrote to the same log. If the log cannot
            // be opened, standard error stays the parent's.
            int log = open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (log >= 0) dup2(log, STDERR_FILENO);
            close(out[0]);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // _exit skips the exit handlers and stdio buffers copied from the parent. The pipe
            // closes with the child, so the parent sees end of file and reports the failed start.
            _exit(127);
        }
        // The parent must drop its own write end, or read would see no end of file when the child
        // dies early and the wait would last the full 30 seconds.
        close(out[1]);
        out_ = out[0];
        std::string line = ReadLine(std::chrono::seconds(30));
        auto at = line.find("listening on ");
        if (at == std::string::npos) {
            // A constructor that throws gets no destructor call, so the child is ended and reaped
            // here, before Log() reads what it wrote.
            Stop();
            throw std::runtime_error(args[0] + " did not start; its log says: " + Log());
        }
        address_ = line.substr(at + 13, line.find(' ', at + 13) - at - 13);
    }
    ~ListeningProcess() { Stop(); }
    ListeningProcess(const ListeningProcess&) = delete;
    ListeningProcess& operator=(const ListeningProcess&) = delete;

    const std::string& Address() const { return address_; }
    int Port() const { return std::stoi(address_.substr(address_.rfind(':') + 1)); }
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs, and its pid once it has
        // exited.
        return waitpid(pid_, &status, WNOHANG) == 0;
    }
    std::string Log() const {
        std::ifstream in(logFile_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Can be called again: out_ and pid_ go back to -1, so a test may stop the process early and
    // leave the destructor nothing to do. It blocks until the child has exited.
    void Stop() {
        if (out_ >= 0) close(out_);
        out_ = -1;
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    std::string ReadLine(std::chrono::seconds limit) {
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (line.find('\n') == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Polling first keeps read from blocking past the deadline. The time left is worked
            // out again for each byte, so a slow trickle of output cannot stretch the limit.
            pollfd fd{out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
            char c;
            if (read(out_, &c, 1) != 1) break;
            line.push_back(c);
        }
        return line;
    }
    std::string logFile_;
    pid_t pid_ = -1;
    int out_ = -1;
    std::string address_;
};

// Signs tickets the way the accounts service does, with a key pair of the test's own.
class TicketSigner {
public:
    TicketSigner() { tickets::GenerateKeyPair(publicKey_, secretKey_); }
    std::string PublicKeyHex() const { return tickets::ToHex(publicKey_.data(), publicKey_.size()); }
    // The lifetime is in seconds and is added to the current time, so a negative one gives a
    // ticket whose end lies before its start.
    std::string Ticket(const std::string& userId, const std::string& name, int64_t lifetime = 300) const {
        int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        return tickets::SignTicket({userId, name, now, now + lifetime}, secretKey_);
    }

private:
    tickets::PublicKey publicKey_{};
    tickets::SecretKey secretKey_{};
};

// The process id separates test processes that run at once, and the clock count separates calls
// within one process.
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
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before the server starts and reads it.
        std::ofstream(config) << configText;
        std::vector<std::string> args{
            STRIKEFEED_ROOMS_SERVER, "--listen",           "127.0.0.1:0", "--config", config,
            "--ticket-key",          signer.PublicKeyHex()};
        args.insert(args.end(), extra.begin(), extra.end());
        process_ = std::make_unique<ListeningProcess>(args, config + ".log");
    }
    const std::string& Address() const { return process_->Address(); }
    ListeningProcess& Process() { return *process_; }

private:
    // Shared by all servers in the test process, so a second server in the same directory gets its
    // own config and log: rooms-0.json, then rooms-1.json.
    static inline int counter_ = 0;
    std::unique_ptr<ListeningProcess> process_;
};

// A game client with every event it has been handed, in order.
class Player {
public:
    Player(std::string address, std::string ticket)
        : client_([address](const std::string&, std::string&) { return address; },
                  [ticket](std::string&) { return ticket; }) {
        // The listener holds this pointer, so a Player must stay at one address for as long as its
        // client can deliver events.
        client_.AddListener([this](const engine::net::RoomEvent& e) { events.push_back(e); });
    }
    engine::net::RoomClient& operator*() { return client_; }
    engine::net::RoomClient* operator->() { return &client_; }

    // Declared before client_, so it is destroyed after it and outlives the listener that writes
    // to it.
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
    // The condition is tested after a dispatch and before the deadline, so it gets at least one
    // try even with zero seconds.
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
