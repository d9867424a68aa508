// A real strikefeed-accounts process on a loopback port, for tests: started with the given flags, waited
// for until it prints its address, stopped with SIGTERM when the object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

class AccountsServerProcess {
public:
    // `logFile` receives the server's standard error.
    AccountsServerProcess(std::vector<std::string> flags, std::string logFile)
        : logFile_(std::move(logFile)) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            int log = open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (log >= 0) dup2(log, STDERR_FILENO);
            close(out[0]);
            std::vector<std::string> args{STRIKEFEED_ACCOUNTS_SERVER, "--listen", "127.0.0.1:0"};
            args.insert(args.end(), flags.begin(), flags.end());
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (line.find('\n') == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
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
            throw std::runtime_error("strikefeed-accounts did not start; its log says: " + Log());
        }
        port_ = std::stoi(line.substr(colon + 1));
    }
    ~AccountsServerProcess() { Stop(); }
    AccountsServerProcess(const AccountsServerProcess&) = delete;
    AccountsServerProcess& operator=(const AccountsServerProcess&) = delete;

    int Port() const { return port_; }
    int Pid() const { return static_cast<int>(pid_); }
    std::string Log() const {
        std::ifstream in(logFile_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    std::string logFile_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Runs the server binary to completion (for command-line checks): exit code and standard error.
inline std::pair<int, std::string> RunAccountsServer(std::vector<std::string> flags,
                                                     const std::string& errFile) {
    pid_t pid = fork();
    if (pid == 0) {
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, STDERR_FILENO);
        dup2(err, STDOUT_FILENO);
        std::vector<std::string> args{STRIKEFEED_ACCOUNTS_SERVER};
        args.insert(args.end(), flags.begin(), flags.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

}  // namespace testing_support
