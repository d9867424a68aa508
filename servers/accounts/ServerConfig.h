// How one accounts server process is set up: from a JSON file (--config) and the command line, flags
// winning over the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace accounts {

struct ServerConfig {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8370;       // 0 picks a free port, printed on standard output once listening
    std::string dataDir = ".";   // holds accounts.sqlite when no database URL is given
    std::string database;        // "postgresql://..." for PostgreSQL; empty means SQLite in dataDir
    std::string tlsCertificate;  // PEM files; required when listening on anything but loopback
    std::string tlsKey;
    int64_t accessTokenSeconds = 3600;
    int64_t refreshTokenSeconds = 30 * 24 * 3600;
    int64_t ticketSeconds = 300;
    int64_t failureWindowSeconds = 15 * 60;
    int64_t maxFailuresPerAccount = 10;   // failed logins per e-mail address inside the window
    int64_t maxFailuresPerAddress = 100;  // failed logins per client address inside the window
    int64_t maxBodyBytes = 64 * 1024;
    int threads = 64;

    std::string DatabaseUrl() const;
};

struct ParsedCommandLine {
    std::optional<ServerConfig> config;  // empty when help was asked for or the command line is wrong
    bool help = false;
    std::string error;  // a plain sentence when the command line or config file is wrong
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
std::string UsageText();
bool IsLoopbackHost(const std::string& host);

}  // namespace accounts
