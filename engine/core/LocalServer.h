// The game's own services (the accounts server, the room server) started as child processes on loopback
// when no address is configured: found beside the game, started with their standard error appended to a
// log, and waited for until their first line says "listening on HOST:PORT".
#pragma once

#include <string>
#include <vector>

namespace engine {

// `name` beside the running executable, else in the build tree's servers/`folder`, else just `name` (to be
// looked up on PATH).
std::string FindServerExecutable(const std::string& name, const std::string& folder);

struct LocalServer {
    int pid = -1;         // -1: it did not start
    std::string address;  // "127.0.0.1:PORT", as it reported the port it listens on
};

// Starts `args` (args[0] the executable; one without a slash is looked up on PATH) and waits up to
// `seconds` for it to say where it listens. On failure the child, if any, is stopped.
LocalServer StartLocalServer(const std::vector<std::string>& args, const std::string& logFile,
                             double seconds);

// Stops a started server (SIGTERM, and SIGKILL if it has not ended 5 s later) and sets `pid` to -1;
// nothing for -1.
void StopLocalServer(int& pid);

}  // namespace engine
