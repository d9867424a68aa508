// The accounts server the game runs itself when no server is configured: strikefeed-accounts on a free
// loopback port, its data in the player's data directory, stopped when the game exits.
#pragma once

#include <sys/types.h>

#include <string>

namespace engine::services {

class EmbeddedAccountsServer {
public:
    // `dataDir` holds the server's database; `executable` empty means: next to the game, in the build
    // tree's servers/accounts, or on PATH.
    EmbeddedAccountsServer(std::string dataDir, std::string executable = "");
    ~EmbeddedAccountsServer();
    EmbeddedAccountsServer(const EmbeddedAccountsServer&) = delete;
    EmbeddedAccountsServer& operator=(const EmbeddedAccountsServer&) = delete;

    // Starts the server (blocking until it listens, at most 20 s) and returns "127.0.0.1:port", or an
    // empty text with `error` set. Call it off the main thread.
    std::string Start(std::string& error);
    void Stop();

private:
    std::string FindExecutable() const;

    std::string dataDir_;
    std::string executable_;
    pid_t pid_ = -1;
};

}  // namespace engine::services
