/*
 * Runs the accounts server as a child process: Start prepares the data directory, resolves the
 * executable and launches it, then keeps the process id that Stop, also called by the destructor,
 * uses to end it.
 */
#include "engine/services/EmbeddedAccountsServer.h"

#include <filesystem>

#include "engine/core/LocalServer.h"

namespace engine::services {

EmbeddedAccountsServer::EmbeddedAccountsServer(std::string dataDir, std::string executable)
    : dataDir_(std::move(dataDir)), executable_(std::move(executable)) {}

EmbeddedAccountsServer::~EmbeddedAccountsServer() {
    Stop();
}

std::string EmbeddedAccountsServer::FindExecutable() const {
    return executable_.empty() ? FindServerExecutable("strikefeed-accounts", "accounts") : executable_;
}

std::string EmbeddedAccountsServer::Start(std::string& error) {
    // Passing an error code keeps a failure here from throwing; only the launch result below is
    // reported.
    std::error_code ignored;
    std::filesystem::create_directories(dataDir_, ignored);
    std::string executable = FindExecutable();
    std::string log = dataDir_ + "/server.log";
    // Port 0 lets the system pick a port, so callers must use the returned address.
    LocalServer server =
        StartLocalServer({executable, "--listen", "127.0.0.1:0", "--data-dir", dataDir_}, log, 20);
    if (server.pid < 0) {
        error = "The accounts server " + executable + " did not start; see " + log + ".";
        return {};
    }
    pid_ = server.pid;
    return server.address;
}

void EmbeddedAccountsServer::Stop() {
    int pid = pid_;
    StopLocalServer(pid);
    pid_ = -1;
}

}  // namespace engine::services
