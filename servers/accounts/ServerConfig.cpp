#include "servers/accounts/ServerConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "servers/shared/HostPort.h"

namespace accounts {
namespace {

bool ParseListen(const std::string& text, ServerConfig& config, std::string& error) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        error = "--listen wants HOST:PORT, e.g. 127.0.0.1:8370, not \"" + text + "\".";
        return false;
    }
    if (!servers::SplitHostPort(text, config.listenHost, config.listenPort)) {
        error = "--listen has no valid port (0 to 65535) in \"" + text + "\".";
        return false;
    }
    return true;
}

bool ApplyFile(const std::string& path, ServerConfig& config, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "The config file " + path + " cannot be read.";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) {
        error = "The config file " + path + " is not a JSON object.";
        return false;
    }
    for (auto& item : json.items()) {
        // Plain references rather than a structured binding: the lambdas below capture them.
        const std::string key = item.key();
        const auto& value = item.value();
        auto wantString = [&](std::string& field) {
            if (!value.is_string()) return false;
            field = value.get<std::string>();
            return true;
        };
        auto wantNumber = [&](int64_t& field) {
            if (!value.is_number_integer() || value.get<int64_t>() <= 0) return false;
            field = value.get<int64_t>();
            return true;
        };
        bool ok = true;
        if (key == "listen") {
            if (!value.is_string())
                ok = false;
            else if (!ParseListen(value.get<std::string>(), config, error))
                return false;
        } else if (key == "data_dir")
            ok = wantString(config.dataDir);
        else if (key == "database")
            ok = wantString(config.database);
        else if (key == "tls_certificate")
            ok = wantString(config.tlsCertificate);
        else if (key == "tls_key")
            ok = wantString(config.tlsKey);
        else if (key == "access_token_seconds")
            ok = wantNumber(config.accessTokenSeconds);
        else if (key == "refresh_token_seconds")
            ok = wantNumber(config.refreshTokenSeconds);
        else if (key == "ticket_seconds")
            ok = wantNumber(config.ticketSeconds);
        else if (key == "failure_window_seconds")
            ok = wantNumber(config.failureWindowSeconds);
        else if (key == "max_failures_per_account")
            ok = wantNumber(config.maxFailuresPerAccount);
        else if (key == "max_failures_per_address")
            ok = wantNumber(config.maxFailuresPerAddress);
        else if (key == "max_body_bytes")
            ok = wantNumber(config.maxBodyBytes);
        else if (key == "threads") {
            int64_t threads = 0;
            ok = wantNumber(threads) && threads <= 1024;
            config.threads = static_cast<int>(threads);
        } else {
            error = "The config file " + path + " has an unknown key \"" + key + "\".";
            return false;
        }
        if (!ok) {
            error = "The config file " + path + " has a wrong value for \"" + key +
                    "\" (a text, or a positive whole number).";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ServerConfig::DatabaseUrl() const {
    if (!database.empty()) return database;
    return "sqlite:" + dataDir + "/accounts.sqlite";
}

bool IsLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

std::string UsageText() {
    return "Usage: strikefeed-accounts [options]\n"
           "The Strikefeed accounts and cloud-records server (HTTP + JSON).\n\n"
           "  --listen HOST:PORT   address to listen on (default 127.0.0.1:8370; port 0 picks a free one)\n"
           "  --data-dir DIR       where the SQLite database lives (default: the current directory)\n"
           "  --database URL       a PostgreSQL URL (postgresql://...) instead of SQLite\n"
           "  --config FILE        a JSON file with the same settings (flags win) and the limits:\n"
           "                       access_token_seconds, refresh_token_seconds, ticket_seconds,\n"
           "                       failure_window_seconds, max_failures_per_account,\n"
           "                       max_failures_per_address, max_body_bytes, threads\n"
           "  --tls-cert FILE      PEM certificate; with --tls-key, required off loopback\n"
           "  --tls-key FILE       PEM private key\n"
           "  --help               this text\n";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    ServerConfig config;
    // The file first, so that flags override it wherever they appear.
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--help") {
            parsed.help = true;
            return parsed;
        }
        if (arguments[i] == "--config") {
            if (i + 1 >= arguments.size()) {
                parsed.error = "--config needs a file name.";
                return parsed;
            }
            if (!ApplyFile(arguments[i + 1], config, parsed.error)) return parsed;
        }
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (i + 1 >= arguments.size()) {
            parsed.error =
                flag.starts_with("--") ? flag + " needs a value." : "Unexpected argument \"" + flag + "\".";
            return parsed;
        }
        const std::string& value = arguments[++i];
        if (flag == "--listen") {
            if (!ParseListen(value, config, parsed.error)) return parsed;
        } else if (flag == "--data-dir")
            config.dataDir = value;
        else if (flag == "--database")
            config.database = value;
        else if (flag == "--config")
            continue;
        else if (flag == "--tls-cert")
            config.tlsCertificate = value;
        else if (flag == "--tls-key")
            config.tlsKey = value;
        else {
            parsed.error = "Unknown option \"" + flag + "\" (see --help).";
            return parsed;
        }
    }
    if (config.tlsCertificate.empty() != config.tlsKey.empty()) {
        parsed.error = "TLS needs both --tls-cert and --tls-key.";
        return parsed;
    }
    if (!IsLoopbackHost(config.listenHost) && config.tlsCertificate.empty()) {
        parsed.error =
            "Listening on " + config.listenHost + " (not loopback) needs TLS: give --tls-cert and --tls-key.";
        return parsed;
    }
    parsed.config = config;
    return parsed;
}

}  // namespace accounts
