// Where the rooms of a region are listed: which rooms exist, what the lobby shows of them and which
// room process hosts each. One process alone keeps it in memory (MemoryDirectory); a fleet of processes
// shares one in Redis (RedisDirectory), so every lobby lists every process's rooms and a join can be sent
// to the process that hosts the room.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "servers/shared/RoomProtocol.h"

namespace rooms {

struct DirectoryEntry {
    wire::LobbyRoom room;  // what the lobby shows
    bool visible = true;
    std::string address;  // host:port of the hosting process's endpoint for the room's region
    std::string process;  // the hosting process's id
};

class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;
    // Takes the name for a new room; false when the region already has a room of that name.
    virtual bool Claim(const std::string& region, const DirectoryEntry& entry) = 0;
    virtual void Update(const std::string& region, const DirectoryEntry& entry) = 0;
    virtual void Release(const std::string& region, const std::string& name) = 0;
    // Every live room of the region, in name order.
    virtual std::vector<DirectoryEntry> List(const std::string& region) = 0;
    virtual std::optional<DirectoryEntry> Find(const std::string& region, const std::string& name) = 0;
    // Called now and then: says this process is alive (entries of a process that stopped saying so are
    // left out of lists, so a crashed process's rooms disappear from every lobby).
    virtual void KeepAlive() {}
    // False when the shared store cannot be reached (the lobby then shows this process's rooms only).
    virtual bool Healthy() const { return true; }
};

class MemoryDirectory final : public RoomDirectory {
public:
    bool Claim(const std::string& region, const DirectoryEntry& entry) override;
    void Update(const std::string& region, const DirectoryEntry& entry) override;
    void Release(const std::string& region, const std::string& name) override;
    std::vector<DirectoryEntry> List(const std::string& region) override;
    std::optional<DirectoryEntry> Find(const std::string& region, const std::string& name) override;

private:
    std::map<std::string, std::map<std::string, DirectoryEntry>> regions_;
};

// Redis layout: hash "strikefeed:rooms:<region>" maps room name -> entry (JSON); key
// "strikefeed:process:<id>" exists (with a 10 s expiry renewed by KeepAlive) while the process lives.
class RedisDirectory final : public RoomDirectory {
public:
    // Connects at once; throws std::runtime_error with a plain sentence when it cannot.
    RedisDirectory(const std::string& url, std::string processId);
    ~RedisDirectory() override;
    bool Claim(const std::string& region, const DirectoryEntry& entry) override;
    void Update(const std::string& region, const DirectoryEntry& entry) override;
    void Release(const std::string& region, const std::string& name) override;
    std::vector<DirectoryEntry> List(const std::string& region) override;
    std::optional<DirectoryEntry> Find(const std::string& region, const std::string& name) override;
    void KeepAlive() override;
    bool Healthy() const override { return context_ != nullptr; }

private:
    struct Context;
    bool Connect();
    bool ProcessAlive(const std::string& process);
    std::string host_;
    int port_ = 6379;
    int database_ = 0;
    std::string processId_;
    Context* context_ = nullptr;
    std::map<std::string, bool> aliveCache_;  // per List call
};

std::string EncodeEntry(const DirectoryEntry& entry);
std::optional<DirectoryEntry> DecodeEntry(const std::string& text);

}  // namespace rooms
