// How one strikefeed-rooms process is set up: from a JSON file (--config) and the command line, flags
// winning over the file.
//
// Regions: each of "eu", "us", "sa", "asia", "za" that this process serves is mapped to the endpoint it
// listens on; several regions may share one endpoint (a client names its region when it says hello).
// --listen puts every configured region (all five by default) on that one endpoint.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace rooms {

// The region codes the game knows, in the lobby's drop-down order.
inline const std::vector<std::string>& RegionCodes() {
    static const std::vector<std::string> codes{"eu", "us", "sa", "asia", "za"};
    return codes;
}

struct Endpoint {
    std::string host = "127.0.0.1";
    int port = 0;  // 0 picks a free port, printed on standard output once listening
    bool operator<(const Endpoint& o) const { return std::tie(host, port) < std::tie(o.host, o.port); }
    bool operator==(const Endpoint&) const = default;
    std::string Text() const { return host + ":" + std::to_string(port); }
};
// "host:port" (IPv6 in brackets); false with `error` set when it is not one.
bool ParseEndpoint(const std::string& text, Endpoint& out, std::string& error);

struct RoomsConfig {
    std::map<std::string, Endpoint> regions;  // region code -> where it listens
    std::string advertiseHost;    // the host named in redirects to this process; empty: each endpoint's host
    std::string redisUrl;         // "redis://host:port[/db]"; empty: the room directory lives in memory
    std::string ticketPublicKey;  // hex Ed25519 key of the accounts service (required)
    std::string keyFile = "rooms-key.json";  // this server's password key pair; made when absent
    int streamRateHz = 20;                   // transform updates per second, both ways
    int defaultMaxPlayers = 16;              // a room created with no limit
    int maxRoomPlayers = 64;                 // the most a room may hold
    int maxRooms = 2000;                     // rooms this process hosts at once
    int maxPeers = 4000;                     // connections per endpoint
    int maxMessageBytes = 4096;              // a reliable message; larger packets drop their sender
    int messagesPerSecond = 120;     // per connection, with a burst of twice that; the excess is discarded
    int maxKeptCallsPerRoom = 4096;  // calls kept for late joiners
    int maxObjectsPerRoom = 1024;
    int directoryRefreshMs = 500;  // how often the lobby's list is compared with the directory
    int idleTimeoutMs = 10000;     // a connection that says nothing this long is dropped
};

struct ParsedCommandLine {
    std::optional<RoomsConfig> config;  // empty when help was asked for or the command line is wrong
    bool help = false;
    std::string error;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
std::string UsageText();

}  // namespace rooms
