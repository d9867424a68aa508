// strikefeed-rooms: the room service. See RoomServer.h for what it does and RoomsConfig.h for its setup.
#include <sodium.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <iostream>

#include "engine/core/Log.h"
#include "servers/rooms/RoomServer.h"

namespace {

// Points at the server while main serves with it. A signal handler receives only the signal
// number, so it has to reach the server through a global; while this is null, Stop does nothing.
rooms::RoomServer* runningServer = nullptr;

void Stop(int) {
    if (runningServer) runningServer->RequestStop();
}

// Eight random bytes written as sixteen hex digits, new at each start. main gives the same id to
// the Redis directory and to the server, so both know this process by one name.
std::string RandomProcessId() {
    unsigned char bytes[8];
    randombytes_buf(bytes, sizeof bytes);
    return tickets::ToHex(bytes, sizeof bytes);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace rooms;
    auto parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::cout << UsageText();
        return 0;
    }
    // Help is handled first because the config is empty in that case too. Status 2 marks a wrong
    // command line or ticket key, 1 a failure while starting.
    if (!parsed.config) {
        std::cerr << "strikefeed-rooms: " << parsed.error << "\n";
        return 2;
    }
    const RoomsConfig& config = *parsed.config;
    ::umask(077);  // the key file is private
    if (sodium_init() < 0) {
        std::cerr << "strikefeed-rooms: libsodium failed to initialise\n";
        return 1;
    }
    auto ticketKey = tickets::PublicKeyFromHex(config.ticketPublicKey);
    if (!ticketKey) {
        std::cerr << "strikefeed-rooms: the ticket public key is not 64 hex digits\n";
        return 2;
    }
    BoxKeyPair keys;
    std::string error;
    if (!LoadOrCreateKeyPair(config.keyFile, keys, error)) {
        std::cerr << "strikefeed-rooms: " << error << "\n";
        return 1;
    }
    std::string processId = RandomProcessId();
    std::unique_ptr<RoomDirectory> directory;
    try {
        if (config.redisUrl.empty())
            directory = std::make_unique<MemoryDirectory>();
        else
            directory = std::make_unique<RedisDirectory>(config.redisUrl, processId);
    } catch (const std::exception& e) {
        std::cerr << "strikefeed-rooms: " << e.what() << "\n";
        return 1;
    }
    std::unique_ptr<RoomServer> server;
    try {
        server = std::make_unique<RoomServer>(config, std::move(directory), keys, *ticketKey, processId);
    } catch (const std::exception& e) {
        std::cerr << "strikefeed-rooms: " << e.what() << "\n";
        return 1;
    }
    if (!server->Bind(error)) {
        std::cerr << "strikefeed-rooms: " << error << "\n";
        return 1;
    }
    // Set before the handlers are installed, so a signal that arrives at once already finds the
    // server.
    runningServer = server.get();
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    // One line per endpoint; a parent process waits for the first (the game and the tests read the port).
    for (auto& bound : server->Endpoints()) {
        std::string regions;
        for (auto& r : bound.regions)
            regions += (regions.empty() ? "" : ",") + r;
        std::printf("strikefeed-rooms listening on %s regions %s\n", bound.endpoint.Text().c_str(),
                    regions.c_str());
    }
    // Standard output into a pipe is fully buffered, so without this flush a parent waiting for
    // the line would see nothing while Run is serving.
    std::fflush(stdout);
    server->Run();
    // Cleared before main returns and destroys the server, so a late signal does not reach a dead
    // object.
    runningServer = nullptr;
    return 0;
}
