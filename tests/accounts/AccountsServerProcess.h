// A real strikefeed-accounts process on a loopback port, for tests: started with the given flags, waited
// for until it prints its address, stopped with SIGTERM when the object goes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "servers/shared/ChildProcess.h"

namespace testing_support {

class AccountsServerProcess {
public:
    // `logFile` receives the server's standard error.
    AccountsServerProcess(std::vector<std::string> flags, std::string logFile)
        : server_(WithListen(std::move(flags)), std::move(logFile)) {}

    int Port() const { return server_.Port(); }
    int Pid() const { return server_.Pid(); }
    std::string Log() const { return server_.Log(); }
    void Stop() { server_.Stop(); }
    // SIGTERM, then up to `seconds` for it to end: its exit status, or -1 if it serves on.
    int Terminate(double seconds) { return server_.Terminate(seconds); }

private:
    static std::vector<std::string> WithListen(std::vector<std::string> flags) {
        std::vector<std::string> args{STRIKEFEED_ACCOUNTS_SERVER, "--listen", "127.0.0.1:0"};
        args.insert(args.end(), flags.begin(), flags.end());
        return args;
    }
    servers::ListeningProcess server_;
};

// Runs the server binary to completion (for command-line checks): exit code and standard error.
inline std::pair<int, std::string> RunAccountsServer(std::vector<std::string> flags,
                                                     const std::string& errFile) {
    std::vector<std::string> args{STRIKEFEED_ACCOUNTS_SERVER};
    args.insert(args.end(), flags.begin(), flags.end());
    return servers::RunToEnd(std::move(args), errFile);
}

}  // namespace testing_support
