// Real executables run as child processes, for the tests, the load tool and the benchmarks: the game,
// strikefeed-rooms, strikefeed-accounts and node. A child is stopped with SIGTERM when its object goes,
// unless it has ended by itself first.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace servers {

// The whole of a text file, or "" when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ChildOptions {
    std::string stdoutFile;  // empty: standard output goes to a pipe, read with ReadLine
    std::string stderrFile;  // empty: the parent's; the same path as stdoutFile: one file for both
    bool appendStderr = false;
    std::vector<std::string> environment;  // "NAME=value" added to the parent's
    std::string workingDirectory;          // empty: the parent's
    bool searchPath = false;               // look the program up in PATH (node); else args[0] is a path
};

class ChildProcess {
public:
    ChildProcess(std::vector<std::string> args, const ChildOptions& options) {
        int out[2] = {-1, -1};
        const bool piped = options.stdoutFile.empty();
        if (piped && pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            if (piped) {
                dup2(out[1], STDOUT_FILENO);
                close(out[0]);
            } else {
                int fd = open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd >= 0) dup2(fd, STDOUT_FILENO);
            }
            if (options.stderrFile == options.stdoutFile && !piped) {
                dup2(STDOUT_FILENO, STDERR_FILENO);
            } else if (!options.stderrFile.empty()) {
                const int mode = O_WRONLY | O_CREAT | (options.appendStderr ? O_APPEND : O_TRUNC);
                int fd = open(options.stderrFile.c_str(), mode, 0600);
                if (fd >= 0) dup2(fd, STDERR_FILENO);
            }
            for (const auto& e : options.environment)
                putenv(strdup(e.c_str()));
            if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(127);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            if (options.searchPath)
                execvp(argv[0], argv.data());
            else
                execv(argv[0], argv.data());
            _exit(127);
        }
        if (piped) {
            close(out[1]);
            out_ = out[0];
        }
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int Pid() const { return static_cast<int>(pid_); }

    // The exit status once the child has ended by itself (128 and up for a signal), or -1 while it runs.
    int ExitCode() {
        if (code_ >= 0 || pid_ <= 0) return code_;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return -1;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return code_;
    }
    bool Running() { return pid_ > 0 && ExitCode() < 0; }
    // Waits up to `seconds` for the child to end by itself: its exit status, or -1 if it still runs.
    int Wait(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (ExitCode() < 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ExitCode();
    }
    // Asks a child that still runs to stop (SIGTERM) and waits up to `seconds`: its exit status, or -1 if
    // it runs on.
    int Terminate(double seconds) {
        if (pid_ <= 0 || ExitCode() >= 0) return code_;
        kill(pid_, SIGTERM);
        return Wait(seconds);
    }
    // Stops a child that still runs: SIGTERM, and SIGKILL for one that has not ended ten seconds later,
    // so a hung child never hangs its parent too.
    void Stop() {
        if (out_ >= 0) close(out_);
        out_ = -1;
        if (pid_ <= 0) return;
        if (Terminate(10) < 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            code_ = 128 + SIGKILL;
        }
        pid_ = -1;
    }

    // One line of the piped standard output without its newline, waiting up to `seconds`; what came
    // before the deadline or the end of the output when no whole line did.
    std::string ReadLine(double seconds, bool* whole = nullptr) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        if (whole) *whole = false;
        while (out_ >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd fd{out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
            char c;
            if (read(out_, &c, 1) != 1) break;
            if (c == '\n') {
                if (whole) *whole = true;
                break;
            }
            line.push_back(c);
        }
        return line;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int code_ = -1;
};

// A server whose first line of standard output says "listening on HOST:PORT"; its standard error is
// appended to `logFile`.
class ListeningProcess {
public:
    ListeningProcess(std::vector<std::string> args, std::string logFile)
        : logFile_(logFile), child_(args, ChildOptions{.stderrFile = logFile, .appendStderr = true}) {
        const std::string line = child_.ReadLine(30);
        auto at = line.find("listening on ");
        if (at == std::string::npos) {
            child_.Stop();
            throw std::runtime_error(args[0] + " did not start; its log says: " + Log());
        }
        address_ = line.substr(at + 13, line.find(' ', at + 13) - at - 13);
    }

    const std::string& Address() const { return address_; }
    int Pid() const { return child_.Pid(); }
    int Port() const { return std::stoi(address_.substr(address_.rfind(':') + 1)); }
    bool Running() { return child_.Running(); }
    std::string Log() const { return ReadWholeFile(logFile_); }
    void Stop() { child_.Stop(); }
    int Terminate(double seconds) { return child_.Terminate(seconds); }

private:
    std::string logFile_;
    ChildProcess child_;
    std::string address_;
};

// Runs a program to its end: its exit status and what it wrote to standard output and error together.
inline std::pair<int, std::string> RunToEnd(std::vector<std::string> args, const std::string& outputFile) {
    ChildProcess child(std::move(args), ChildOptions{.stdoutFile = outputFile, .stderrFile = outputFile});
    int code = -1;
    while ((code = child.ExitCode()) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return {code, ReadWholeFile(outputFile)};
}

}  // namespace servers
