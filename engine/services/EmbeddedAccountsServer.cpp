/*
 * Runs the accounts server as a child process and learns its address from what the child prints.
 * Start() forks, executes the program and reads a pipe joined to its standard output until a whole
 * line has arrived. Stop() ends and reaps the child named by pid_, and serves the failed start as
 * well as the destructor.
 */
#include "engine/services/EmbeddedAccountsServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <vector>

namespace engine::services {

EmbeddedAccountsServer::EmbeddedAccountsServer(std::string dataDir, std::string executable)
    : dataDir_(std::move(dataDir)), executable_(std::move(executable)) {}

EmbeddedAccountsServer::~EmbeddedAccountsServer() {
    Stop();
}

std::string EmbeddedAccountsServer::FindExecutable() const {
    if (!executable_.empty()) return executable_;
    std::error_code ignored;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
    for (auto candidate :
         {self / "strikefeed-accounts", self / ".." / "servers" / "accounts" / "strikefeed-accounts"})
        if (std::filesystem::exists(candidate, ignored)) return candidate.string();
    return "strikefeed-accounts";  // looked up on PATH
}

std::string EmbeddedAccountsServer::Start(std::string& error) {
    std::error_code ignored;
    std::filesystem::create_directories(dataDir_, ignored);
    std::string executable = FindExecutable();
    std::string log = dataDir_ + "/server.log";
    int out[2];
    // Both pipe ends close on exec; the copy dup2 makes in the child does not, so the server keeps
    // just its standard output.
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = "The accounts server could not be started (no pipe).";
        return {};
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (logFd >= 0) dup2(logFd, STDERR_FILENO);
        // Port 0 lets the system pick a free port, which is why the printed line has to be read
        // back.
        std::vector<std::string> args{executable, "--listen", "127.0.0.1:0", "--data-dir", dataDir_};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and buffered output copied
        // from the game.
        _exit(127);
    }
    // While this copy of the write end stayed open, read() could not report end of file after a
    // child's early death, and the loop would sit out its deadline.
    close(out[1]);
    if (pid_ < 0) {
        close(out[0]);
        error = "The accounts server could not be started.";
        return {};
    }
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos) {
        // The time left is worked out anew on each pass, so a line arriving in pieces still shares
        // one 20 second limit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd fd{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        auto n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    auto colon = line.rfind(':');
    if (line.find("listening on") == std::string::npos || colon == std::string::npos) {
        Stop();
        error = "The accounts server " + executable + " did not start; see " + log + ".";
        return {};
    }
    return "127.0.0.1:" + std::to_string(std::stoi(line.substr(colon + 1)));
}

void EmbeddedAccountsServer::Stop() {
    // kill() with 0 or -1 would signal a whole group of processes, so those values must never get
    // past here.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace engine::services
