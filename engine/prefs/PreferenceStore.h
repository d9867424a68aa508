// The on-device preference store: settings and player progress as typed values under text keys, kept in
// one readable JSON file in the data directory. The app owns one store and hands a reference to the code
// that needs it; everything runs on the main thread. The store writes only when asked (Flush); the
// PreferenceSystem asks soon after every change, when the game loses focus or is told to stop, and at exit.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/prefs/FileSystem.h"

namespace engine {

class PreferenceStore {
public:
    enum class Type { Int, Float, String };

    static constexpr const char* kFileName = "preferences.json";

    // Loads `directory`/preferences.json, creating the directory when it is missing. A damaged file is
    // reported in the log, whatever entries could still be read are kept, and they are written back at
    // once. The damaged file stays in place until a complete new file replaces it, and is kept beside it
    // as preferences.json.bad-<time>. `files` is the file system it reads and writes.
    explicit PreferenceStore(std::string directory, FileSystem& files = FileSystem::Real());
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
    // killed at any later moment. On failure the values stay in memory and the store stays dirty, so a
    // later flush can still save them; SaveProblem() says why. A failure is logged once, with its
    // details, when saving starts to fail or fails for another reason than before, not at every flush.
    bool Flush();
    // Flushes only when something changed since the last successful flush. True when nothing is pending.
    bool FlushIfDirty();
    bool IsDirty() const { return dirty_; }

    // Why the last flush failed, or nothing when it succeeded (or none was needed yet). The text is a
    // short lowercase clause for the player, without a full stop, written to follow "because" or a
    // colon: "the disk is full", "the disk has no room for more files", "the disk quota is used up",
    // "the disk is read-only", "the save folder is read-only", "the save folder cannot be created",
    // "the disk reported an error", or for rarer causes the system's own words ("too many open files").
    // It stays until a flush succeeds; while it is set, the changes since the last good flush live only
    // in memory.
    std::optional<std::string> SaveProblem() const { return saveProblem_; }

    const std::string& Directory() const { return directory_; }
    const std::string& FilePath() const { return path_; }

private:
    using Value = std::variant<int32_t, float, std::string>;
    // The errno a write failed with, and what it was doing. Built as Failure{errno, text}: the braces
    // read errno before the text is put together, which may change it.
    struct Failure {
        int error;
        std::string what;
    };

    void Load();
    std::optional<Failure> WriteFile();
    std::optional<Failure> WriteTempFile(const std::string& text);
    std::optional<Failure> KeepDamagedFile();
    std::string ProblemText(int error);
    void Set(const std::string& key, Value value);

    FileSystem& files_;
    std::string directory_;
    std::string path_;
    std::string tempPath_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    // The file on disk could not be read cleanly and no copy of it has been kept yet; it must never be
    // replaced before one is.
    bool badFilePending_ = false;
    // The damaged file's bytes, for a disk without hard links to copy them aside; none when the file
    // could not even be read.
    std::optional<std::string> damagedBytes_;
    std::optional<std::string> saveProblem_;
    bool directorySyncWarned_ = false;
};

}  // namespace engine
