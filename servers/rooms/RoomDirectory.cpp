/*
 * Keeps the rooms of a single process in nested maps, region then room name, and turns directory
 * entries into JSON text and back for the directory that stores them outside the process. Encoding
 * and decoding must agree on keys and types, because a text that lacks a key or has a wrong type
 * is rejected whole.
 */
#include "servers/rooms/RoomDirectory.h"

#include <nlohmann/json.hpp>

namespace rooms {

// emplace leaves an existing entry untouched and reports false, which is how a taken name is
// refused.
bool MemoryDirectory::Claim(const std::string& region, const DirectoryEntry& entry) {
    return regions_[region].emplace(entry.room.name, entry).second;
}

// Replaces the whole entry, and adds it when the name was not claimed before.
void MemoryDirectory::Update(const std::string& region, const DirectoryEntry& entry) {
    regions_[region][entry.room.name] = entry;
}

void MemoryDirectory::Release(const std::string& region, const std::string& name) {
    regions_[region].erase(name);
}

// The inner map is sorted by name, so no sort is needed. A region not seen before gets an empty
// map and gives an empty list.
std::vector<DirectoryEntry> MemoryDirectory::List(const std::string& region) {
    std::vector<DirectoryEntry> out;
    for (auto& [name, entry] : regions_[region])
        out.push_back(entry);
    return out;
}

std::optional<DirectoryEntry> MemoryDirectory::Find(const std::string& region, const std::string& name) {
    auto& rooms = regions_[region];
    auto found = rooms.find(name);
    if (found == rooms.end()) return std::nullopt;
    return found->second;
}

std::string EncodeEntry(const DirectoryEntry& entry) {
    // Properties are written as an array of pairs, not as an object, so their order and any
    // repeated key survive.
    nlohmann::json props = nlohmann::json::array();
    for (auto& [key, value] : entry.room.properties)
        props.push_back({key, value});
    return nlohmann::json{
        {"name", entry.room.name}, {"players", entry.room.players}, {"max", entry.room.maxPlayers},
        {"open", entry.room.open}, {"locked", entry.room.locked},   {"visible", entry.visible},
        {"props", props},          {"address", entry.address},      {"process", entry.process}}
        .dump();
}

std::optional<DirectoryEntry> DecodeEntry(const std::string& text) {
    // With exceptions turned off, a parse failure gives a discarded value, which is not an object
    // and is caught by the next check.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    try {
        DirectoryEntry entry;
        entry.room.name = json.at("name").get<std::string>();
        entry.room.players = json.at("players").get<uint8_t>();
        entry.room.maxPlayers = json.at("max").get<uint8_t>();
        entry.room.open = json.at("open").get<bool>();
        entry.room.locked = json.at("locked").get<bool>();
        entry.visible = json.at("visible").get<bool>();
        for (auto& kv : json.at("props"))
            entry.room.properties.emplace_back(kv.at(0).get<std::string>(), kv.at(1).get<std::string>());
        entry.address = json.at("address").get<std::string>();
        entry.process = json.at("process").get<std::string>();
        // Entries come from a shared store, so the wire bounds are checked again before a lobby
        // message is built from them.
        if (entry.room.name.empty() || entry.room.name.size() > wire::kMaxNameBytes ||
            entry.room.properties.size() > wire::kMaxProperties)
            return std::nullopt;
        return entry;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace rooms
