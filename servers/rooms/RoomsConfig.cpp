/*
 * Turns the command line and an optional JSON file into one checked RoomsConfig, or into a message
 * saying what is wrong. ParseCommandLine drives it: a first pass hands each config file to
 * ApplyFile, a second lays the flags over the result, and checks that need both sources come last.
 * ParseEndpoint serves both the file's regions and --listen, so addresses follow the same rules in
 * either place. Failures are reported through an error string, and the first one ends the parse.
 */
#include "servers/rooms/RoomsConfig.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "servers/shared/HostPort.h"

namespace rooms {

// Writes error only on failure, which callers rely on: ApplyFile tests it for emptiness and
// ParseCommandLine puts "--listen: " in front of it.
bool ParseEndpoint(const std::string& text, Endpoint& out, std::string& error) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        error = "An address must be HOST:PORT, e.g. 127.0.0.1:5150, not \"" + text + "\".";
        return false;
    }
    if (!servers::SplitHostPort(text, out.host, out.port)) {
        error = "The address \"" + text + "\" has no valid port (0 to 65535).";
        return false;
    }
    return true;
}

namespace {

bool IsRegion(const std::string& code) {
    const auto& codes = RegionCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Changes config key by key as it reads, so a failure part way leaves the earlier keys applied;
// the caller must then discard config. Keys absent from the file keep the value they had.
bool ApplyFile(const std::string& path, RoomsConfig& config, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "The config file " + path + " cannot be read.";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The false turns exceptions off: malformed text yields a discarded value, which is not an
    // object, so bad syntax and a wrong top-level type both end in the error below.
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) {
        error = "The config file " + path + " is not a JSON object.";
        return false;
    }
    // Returns false so that a caller can set the error and fail in one return statement.
    auto bad = [&](const std::string& key, const std::string& want) {
        error = "The config file " + path + " has a wrong value for \"" + key + "\" (" + want + ").";
        return false;
    };
    for (auto& item : json.items()) {
        const std::string key = item.key();
        const auto& value = item.value();
        auto number = [&](int& field, int low, int high) {
            // The range is checked in 64 bits before narrowing to int; otherwise 4294967297 could
            // wrap to 1 and pass. A number with a fraction part, even 30.0, is not an integer here
            // and is refused.
            if (!value.is_number_integer() || value.get<int64_t>() < low || value.get<int64_t>() > high)
                return bad(key, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
            field = value.get<int>();
            return true;
        };
        auto text = [&](std::string& field) {
            if (!value.is_string()) return bad(key, "a text");
            field = value.get<std::string>();
            return true;
        };
        bool ok = true;
        if (key == "regions") {
            if (!value.is_object()) return bad(key, "an object of region code to \"host:port\"");
            // The file's regions replace the whole set instead of adding to it, so with two config
            // files the later "regions" wins outright.
            config.regions.clear();
            for (auto& region : value.items()) {
                // The check uses RegionCodes() but the message spells the codes out, so the two
                // must be changed together.
                if (!IsRegion(region.key())) {
                    error = "The config file " + path + " names an unknown region \"" + region.key() +
                            "\" (eu, us, sa, asia, za).";
                    return false;
                }
                Endpoint endpoint;
                if (!region.value().is_string() ||
                    !ParseEndpoint(region.value().get<std::string>(), endpoint, error)) {
                    // ParseEndpoint has already explained a bad address. The error is still empty
                    // only when the value was not a string and ParseEndpoint never ran.
                    if (error.empty()) error = "The config file " + path + ": a region wants \"host:port\".";
                    return false;
                }
                config.regions[region.key()] = endpoint;
            }
        } else if (key == "advertise_host")
            ok = text(config.advertiseHost);
        else if (key == "redis")
            ok = text(config.redisUrl);
        else if (key == "ticket_public_key")
            ok = text(config.ticketPublicKey);
        else if (key == "key_file")
            ok = text(config.keyFile);
        else if (key == "stream_rate_hz")
            ok = number(config.streamRateHz, 1, 60);
        else if (key == "default_max_players")
            ok = number(config.defaultMaxPlayers, 1, 255);
        else if (key == "max_room_players")
            ok = number(config.maxRoomPlayers, 1, 255);
        else if (key == "max_rooms")
            ok = number(config.maxRooms, 1, 1000000);
        else if (key == "max_peers")
            ok = number(config.maxPeers, 1, 4095);
        else if (key == "max_message_bytes")
            ok = number(config.maxMessageBytes, 256, 16384);
        else if (key == "messages_per_second")
            ok = number(config.messagesPerSecond, 1, 100000);
        else if (key == "max_kept_calls_per_room")
            ok = number(config.maxKeptCallsPerRoom, 0, 1000000);
        else if (key == "max_objects_per_room")
            ok = number(config.maxObjectsPerRoom, 1, 100000);
        else if (key == "directory_refresh_ms")
            ok = number(config.directoryRefreshMs, 20, 60000);
        else if (key == "idle_timeout_ms")
            ok = number(config.idleTimeoutMs, 1000, 600000);
        else {
            // An unknown key is an error, so a misspelt setting stops the parse instead of
            // silently leaving the default in force.
            error = "The config file " + path + " has an unknown key \"" + key + "\".";
            return false;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// Lists the keys ApplyFile accepts and the flags ParseCommandLine knows; a new one has to be added
// in both places.
std::string UsageText() {
    return "Usage: strikefeed-rooms [options]\n"
           "The Strikefeed room service (ENet): lobby, rooms, networked objects, remote calls, "
           "transforms.\n\n"
           "  --listen HOST:PORT   serve every configured region (default all five) on this one address;\n"
           "                       port 0 picks a free one, printed once listening\n"
           "  --config FILE        a JSON file: regions {code: \"host:port\"}, ticket_public_key (hex,\n"
           "                       required), key_file, advertise_host, redis, stream_rate_hz,\n"
           "                       default_max_players, max_room_players, max_rooms, max_peers,\n"
           "                       max_message_bytes, messages_per_second, max_kept_calls_per_room,\n"
           "                       max_objects_per_room, directory_refresh_ms, idle_timeout_ms\n"
           "  --redis URL          share the room directory with other processes (redis://host:port[/db])\n"
           "  --ticket-key HEX     the accounts service's ticket public key (instead of the file's)\n"
           "  --help               this text\n";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    RoomsConfig config;
    // Files are applied before any other flag is read, so flags override them wherever they stand:
    // "--redis URL --config FILE" still ends with the flag's URL. --help also wins over a later or
    // earlier unknown option, as those are only noticed in the second pass.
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
    std::optional<Endpoint> listen;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        // Each option here takes a value, so arguments are consumed in pairs and one left over at
        // the end is an error.
        if (i + 1 >= arguments.size()) {
            parsed.error =
                flag.starts_with("--") ? flag + " needs a value." : "Unexpected argument \"" + flag + "\".";
            return parsed;
        }
        const std::string& value = arguments[++i];
        if (flag == "--listen") {
            Endpoint endpoint;
            if (!ParseEndpoint(value, endpoint, parsed.error)) {
                parsed.error = "--listen: " + parsed.error;
                return parsed;
            }
            // Held back until the loop ends, because it applies to the complete set of regions.
            listen = endpoint;
        } else if (flag == "--redis")
            config.redisUrl = value;
        else if (flag == "--ticket-key")
            config.ticketPublicKey = value;
        else if (flag == "--config")
            continue;
        else {
            parsed.error = "Unknown option \"" + flag + "\" (see --help).";
            return parsed;
        }
    }
    // With no regions configured, every known code gets this address. Otherwise the file still
    // decides which regions are served and only their addresses change: eu and us on separate
    // ports both move to the --listen address.
    if (listen) {
        if (config.regions.empty())
            for (auto& code : RegionCodes())
                config.regions[code] = *listen;
        else
            for (auto& [code, endpoint] : config.regions)
                endpoint = *listen;
    }
    if (config.regions.empty()) {
        parsed.error = "No region to serve: give --listen HOST:PORT or \"regions\" in the config file.";
        return parsed;
    }
    if (config.ticketPublicKey.empty()) {
        parsed.error =
            "The accounts service's ticket public key is missing (\"ticket_public_key\" in the config file, "
            "or --ticket-key); without it no player can be let in.";
        return parsed;
    }
    // An empty URL is allowed and skips the check; only the scheme is tested here.
    if (!config.redisUrl.empty() && !config.redisUrl.starts_with("redis://")) {
        parsed.error =
            "The Redis URL must look like redis://host:port[/db], not \"" + config.redisUrl + "\".";
        return parsed;
    }
    // Done after the file is read, since the two limits are separate keys: a default of 16 with a
    // room maximum of 8 becomes 8.
    if (config.defaultMaxPlayers > config.maxRoomPlayers) config.defaultMaxPlayers = config.maxRoomPlayers;
    // Assigned only once every check has passed; the help and error returns leave it untouched.
    parsed.config = config;
    return parsed;
}

}  // namespace rooms
