/*
 * Finds a server program, runs it as a child process and learns its port from the first line it
 * prints. The child's standard output is a pipe that the parent reads until a newline, end of file
 * or the deadline. A child that gives no usable port is stopped and reaped before the default
 * result, with pid -1, is returned. On success the caller holds the pid and ends the child with
 * StopLocalServer.
 */
#include "engine/core/LocalServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace engine {

std::string FindServerExecutable(const std::string& name, const std::string& folder) {
    std::error_code ignored;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
    for (auto candidate : {self / name, self / ".." / "servers" / folder / name,
                           self / ".." / ".." / "servers" / folder / name})
        if (std::filesystem::exists(candidate, ignored)) return candidate.string();
    return name;
}

LocalServer StartLocalServer(const std::vector<std::string>& args, const std::string& logFile,
                             double seconds) {
    LocalServer server;
    int out[2];
    if (args.empty() || pipe2(out, O_CLOEXEC) != 0) return server;
    // Taken before the fork so the child can tell whether its parent ended before prctl took
    // effect; no signal would come for that.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // A game that is killed outright takes its server with it instead of leaving it serving. (The
        // signal comes when the starting thread ends: the service clients start their servers from their
        // own long-lived threads, which end only as the game does.)
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        // The duplicate does not inherit close-on-exec, so standard output survives execvp while
        // both original pipe ends close.
        dup2(out[1], STDOUT_FILENO);
        int logFd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (logFd >= 0) dup2(logFd, STDERR_FILENO);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's write end open, a child that died early would never show as end of file.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return server;
    }
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd fd{out[0], POLLIN, 0};
        // The remaining time is worked out again for each byte, so slow output cannot stretch the
        // deadline.
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
        char c;
        if (read(out[0], &c, 1) != 1) break;
        line.push_back(c);
    }
    close(out[0]);
    int stopping = static_cast<int>(pid);
    const auto at = line.find("listening on ");
    if (at == std::string::npos) {
        StopLocalServer(stopping);
        return server;
    }
    std::string bound = line.substr(at + 13);
    bound = bound.substr(0, bound.find_first_of(" \r\n"));
    const auto colon = bound.rfind(':');
    int port = 0;
    try {
        port = colon == std::string::npos ? 0 : std::stoi(bound.substr(colon + 1));
    } catch (const std::exception&) {
        port = 0;
    }
    if (port <= 0 || port > 65535) {
        StopLocalServer(stopping);
        return server;
    }
    server.pid = static_cast<int>(pid);
    server.address = "127.0.0.1:" + std::to_string(port);
    return server;
}

void StopLocalServer(int& pid) {
    if (pid <= 0) return;
    const pid_t child = static_cast<pid_t>(pid);
    kill(child, SIGTERM);
    // A server that does not end by itself soon is ended: leaving the game must not hang on it.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Zero means the child still runs; any other result, including an error, ends the wait.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
}

}  // namespace engine
