/*
 * Shares a region's rooms between processes over one synchronous hiredis connection. Apart from
 * the destructor and the set-up in Connect, commands run through SF_REDIS, which connects when
 * there is no context and discards it when no reply comes, so a lost connection reaches callers as
 * a failed Reply rather than an exception. Room entries carry no expiry of their own; List and
 * Find leave out an entry whose process key is gone, so KeepAlive must run more often than that
 * key expires. The context and the liveness cache have no lock, so calls must not overlap between
 * threads.
 */
#include <hiredis/hiredis.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "servers/rooms/RoomDirectory.h"

namespace rooms {
namespace {

// Expiry put on the process key at each KeepAlive. After this many seconds without a renewal,
// other processes hide this one's rooms and may claim their names.
constexpr int kProcessLifeSeconds = 10;

std::string RegionKey(const std::string& region) {
    return "strikefeed:rooms:" + region;
}
std::string ProcessKey(const std::string& process) {
    return "strikefeed:process:" + process;
}

// Owns one hiredis reply and frees it at the end of its scope. A null is accepted because SF_REDIS
// gives one on a lost connection, and an unnamed Reply around a command simply discards the
// answer.
struct Reply {
    redisReply* reply = nullptr;
    explicit Reply(void* r) : reply(static_cast<redisReply*>(r)) {}
    ~Reply() {
        if (reply) freeReplyObject(reply);
    }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    // A nil reply, such as HGET on a missing field, does not count as failed, so callers must also
    // check the reply's type before reading it.
    bool Failed() const { return !reply || reply->type == REDIS_REPLY_ERROR; }
};

}  // namespace

struct RedisDirectory::Context {
    redisContext* redis = nullptr;
};

RedisDirectory::RedisDirectory(const std::string& url, std::string processId)
    : processId_(std::move(processId)) {
    // redis://host[:port][/db]
    std::string rest = url.substr(std::string("redis://").size());
    auto slash = rest.find('/');
    if (slash != std::string::npos) {
        try {
            database_ = std::stoi(rest.substr(slash + 1));
        } catch (...) {
            throw std::runtime_error("The Redis URL " + url + " has no valid database number.");
        }
        rest = rest.substr(0, slash);
    }
    auto colon = rest.rfind(':');
    host_ = colon == std::string::npos ? rest : rest.substr(0, colon);
    if (colon != std::string::npos) {
        try {
            port_ = std::stoi(rest.substr(colon + 1));
        } catch (...) {
            throw std::runtime_error("The Redis URL " + url + " has no valid port.");
        }
    }
    if (host_.empty()) host_ = "127.0.0.1";
    if (!Connect())
        throw std::runtime_error("Redis at " + host_ + ":" + std::to_string(port_) + " cannot be reached.");
    // The process key must exist before any room is claimed, or other processes would take those
    // rooms for a dead process's leftovers.
    KeepAlive();
}

// Deleting the process key hides this process's rooms from the others at once instead of after the
// expiry. With no connection left nothing is sent, and the key runs out by itself.
RedisDirectory::~RedisDirectory() {
    if (context_) {
        Reply(redisCommand(context_->redis, "DEL %s", ProcessKey(processId_).c_str()));
        redisFree(context_->redis);
        delete context_;
    }
}

// Does nothing when already connected. The context is stored only once the database is selected,
// so a half-prepared connection is never used by a later command.
bool RedisDirectory::Connect() {
    if (context_) return true;
    timeval timeout{1, 0};
    redisContext* redis = redisConnectWithTimeout(host_.c_str(), port_, timeout);
    if (!redis || redis->err) {
        if (redis) redisFree(redis);
        return false;
    }
    // Commands block the calling thread, so the one-second limit set for connecting is applied to
    // each read and write as well.
    redisSetTimeout(redis, timeout);
    // Redis starts every connection on database 0, so the selection has to be repeated after each
    // reconnect.
    if (database_ != 0) {
        Reply selected(redisCommand(redis, "SELECT %d", database_));
        if (selected.Failed()) {
            redisFree(redis);
            return false;
        }
    }
    context_ = new Context{redis};
    engine::log::Info("room directory: Redis at " + host_ + ":" + std::to_string(port_));
    return true;
}

// Runs one command; on a broken connection forgets it (the next call reconnects) and gives null.
#define SF_REDIS(...)                                                                   \
    [&]() -> redisReply* {                                                              \
        if (!Connect()) return nullptr;                                                 \
        auto* r = static_cast<redisReply*>(redisCommand(context_->redis, __VA_ARGS__)); \
        if (!r) {                                                                       \
            engine::log::Warning("room directory: Redis connection lost");              \
            redisFree(context_->redis);                                                 \
            delete context_;                                                            \
            context_ = nullptr;                                                         \
        }                                                                               \
        return r;                                                                       \
    }()

// HSETNX writes only when the field is absent, so of several processes claiming one name at once a
// single one gets 1 back. The %b arguments pass a pointer and a length, which keeps names with
// zero bytes whole.
bool RedisDirectory::Claim(const std::string& region, const DirectoryEntry& entry) {
    std::string text = EncodeEntry(entry);
    Reply r(SF_REDIS("HSETNX %s %b %b", RegionKey(region).c_str(), entry.room.name.data(),
                     entry.room.name.size(), text.data(), text.size()));
    if (r.Failed()) return false;
    if (r.reply->type == REDIS_REPLY_INTEGER && r.reply->integer == 1) return true;
    // The name is held: by a live room, or by one whose process died without saying so.
    auto held = Find(region, entry.room.name);
    // Find gives nothing for an entry whose process key has expired, and then the leftover entry
    // is overwritten below.
    if (held) return false;
    Reply again(SF_REDIS("HSET %s %b %b", RegionKey(region).c_str(), entry.room.name.data(),
                         entry.room.name.size(), text.data(), text.size()));
    return !again.Failed();
}

void RedisDirectory::Update(const std::string& region, const DirectoryEntry& entry) {
    std::string text = EncodeEntry(entry);
    Reply(SF_REDIS("HSET %s %b %b", RegionKey(region).c_str(), entry.room.name.data(), entry.room.name.size(),
                   text.data(), text.size()));
}

void RedisDirectory::Release(const std::string& region, const std::string& name) {
    Reply(SF_REDIS("HDEL %s %b", RegionKey(region).c_str(), name.data(), name.size()));
}

// Asks Redis once per process between cache clearings, so fifty rooms hosted by one other process
// cost one EXISTS. This process counts as alive without asking, and a failed command counts as not
// alive.
bool RedisDirectory::ProcessAlive(const std::string& process) {
    auto cached = aliveCache_.find(process);
    if (cached != aliveCache_.end()) return cached->second;
    bool alive = process == processId_;
    if (!alive) {
        Reply r(SF_REDIS("EXISTS %s", ProcessKey(process).c_str()));
        alive = !r.Failed() && r.reply->type == REDIS_REPLY_INTEGER && r.reply->integer == 1;
    }
    aliveCache_[process] = alive;
    return alive;
}

std::vector<DirectoryEntry> RedisDirectory::List(const std::string& region) {
    std::vector<DirectoryEntry> out;
    // Liveness remembered from an earlier call may be out of date by now.
    aliveCache_.clear();
    Reply r(SF_REDIS("HGETALL %s", RegionKey(region).c_str()));
    if (r.Failed() || r.reply->type != REDIS_REPLY_ARRAY) return out;
    // HGETALL answers with a flat array of name, value, name, value: two rooms give four elements,
    // and i takes 0 and 2. Entries that do not decode are skipped without failing the list.
    for (size_t i = 0; i + 1 < r.reply->elements; i += 2) {
        auto* value = r.reply->element[i + 1];
        if (value->type != REDIS_REPLY_STRING) continue;
        auto entry = DecodeEntry(std::string(value->str, value->len));
        if (entry && ProcessAlive(entry->process)) out.push_back(std::move(*entry));
    }
    // Redis gives hash fields in no set order, while the directory promises name order.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.room.name < b.room.name; });
    return out;
}

// An unknown name, an unreadable entry, a dead host process and a failed command all give the same
// empty result.
std::optional<DirectoryEntry> RedisDirectory::Find(const std::string& region, const std::string& name) {
    aliveCache_.clear();
    Reply r(SF_REDIS("HGET %s %b", RegionKey(region).c_str(), name.data(), name.size()));
    if (r.Failed() || r.reply->type != REDIS_REPLY_STRING) return std::nullopt;
    auto entry = DecodeEntry(std::string(r.reply->str, r.reply->len));
    if (!entry || !ProcessAlive(entry->process)) return std::nullopt;
    return entry;
}

// Value and expiry go in one command, so the key cannot be left behind without an expiry. Since
// SF_REDIS reconnects, this regular call also restores a lost connection.
void RedisDirectory::KeepAlive() {
    Reply(SF_REDIS("SET %s 1 EX %d", ProcessKey(processId_).c_str(), kProcessLifeSeconds));
}

}  // namespace rooms
