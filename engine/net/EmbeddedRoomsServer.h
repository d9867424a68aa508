// The room server the game runs itself when no address is configured: strikefeed-rooms on a free
// loopback port serving all five regions, its key pair in the player's data directory, stopped when the
// game exits. Two game windows on one machine meet there.
#pragma once

#include <sys/types.h>

#include <string>

namespace engine::net {

class EmbeddedRoomsServer {
public:
    // `dataDir` holds the server's configuration and key pair; `executable` empty means: next to the game,
    // in the build tree's servers/rooms, or on PATH.
    explicit EmbeddedRoomsServer(std::string dataDir, std::string executable = "");
    ~EmbeddedRoomsServer();
    EmbeddedRoomsServer(const EmbeddedRoomsServer&) = delete;
    EmbeddedRoomsServer& operator=(const EmbeddedRoomsServer&) = delete;

    // Starts the server once (blocking until it listens, at most 20 s) and returns "127.0.0.1:port";
    // later calls return the same address. Empty with `error` set on failure. Off the main thread.
    std::string Start(const std::string& ticketKeyHex, std::string& error);
    void Stop();

private:
    std::string FindExecutable() const;

    std::string dataDir_;
    std::string executable_;
    std::string address_;
    pid_t pid_ = -1;
};

}  // namespace engine::net
