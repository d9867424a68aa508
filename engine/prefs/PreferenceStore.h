// The on-device preference store: settings and player progress as typed values under text keys, kept in
// one readable JSON file in the data directory. The app owns one store and hands a reference to the code
// that needs it; everything runs on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class PreferenceStore {
public:
    enum class Type { Int, Float, String };

    static constexpr const char* kFileName = "preferences.json";

    // Loads `directory`/preferences.json, creating the directory when it is missing. A damaged file is
    // moved aside (preferences.json.bad-<time>), reported in the log, and whatever entries could still be
    // read are kept and written back at once.
    explicit PreferenceStore(std::string directory);
    // Writes any unflushed changes, so nothing set during a session is lost on a normal exit.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A set replaces the key's value and its type.
    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    // An absent key, or one holding another type, reads as `defaultValue`.
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

    bool HasKey(const std::string& key) const;
    std::optional<Type> TypeOf(const std::string& key) const;
    // Every key, in sorted order.
    std::vector<std::string> Keys() const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes every value to disk atomically: once this returns true the values survive the process being
    // killed at any later moment. On failure the error is logged, the values stay in memory and the store
    // stays dirty, so a later flush can still save them.
    bool Flush();
    // Flushes only when something changed since the last successful flush. True when nothing is pending.
    bool FlushIfDirty();
    bool IsDirty() const { return dirty_; }
    // Why the last flush failed, in words a player understands ("the disk is full"); nothing once a flush
    // has succeeded again, or before any flush failed.
    std::optional<std::string> SaveProblem() const { return saveProblem_; }

    const std::string& Directory() const { return directory_; }
    const std::string& FilePath() const { return path_; }

private:
    using Value = std::variant<int32_t, float, std::string>;

    void Load();
    bool MoveBadFileAside();
    void Set(const std::string& key, Value value);

    std::string directory_;
    std::string path_;
    std::string tempPath_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    std::optional<std::string> saveProblem_;
    // The file on disk could not be read cleanly and has not been moved aside yet; it must never be
    // replaced before it is.
    bool badFilePending_ = false;
};

}  // namespace engine
