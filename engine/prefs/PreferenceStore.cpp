#include "engine/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Log.h"
#include "engine/prefs/DataDir.h"

namespace engine {

namespace {

using Json = nlohmann::json;

constexpr int kFormatVersion = 1;

// Doubles from here up round to infinity as floats: the midpoint between the largest float and 2^128.
constexpr double kFloatOverflow = 0x1.ffffffp+127;

const char* TypeName(PreferenceStore::Type type) {
    switch (type) {
        case PreferenceStore::Type::Int:
            return "int";
        case PreferenceStore::Type::Float:
            return "float";
        case PreferenceStore::Type::String:
            return "string";
    }
    return "?";
}

std::string Quoted(const std::string& key) {
    return "\"" + key + "\"";
}

std::string ErrnoText() {
    return std::strerror(errno);
}

bool IsValidUtf8(const std::string& text) {
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::exception&) {
        return false;
    }
}

// Floats are written as the shortest decimal that reads back as the same float ("0.1", not
// "0.10000000149011612") whenever that text survives the trip through a double; otherwise as the exact
// double. Either way the reader's float cast gives back the very same bits. JSON has no infinities or NaN,
// so those are written as text.
Json FloatToJson(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec == std::errc()) {
        double d = 0;
        auto [rest, ec2] = std::from_chars(buf, end, d);
        if (ec2 == std::errc() && rest == end &&
            std::bit_cast<uint32_t>(static_cast<float>(d)) == std::bit_cast<uint32_t>(f))
            return d;
    }
    return static_cast<double>(f);
}

std::optional<float> FloatFromJson(const Json& v) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "nan") return std::nanf("");
        if (s == "inf") return HUGE_VALF;
        if (s == "-inf") return -HUGE_VALF;
        return std::nullopt;
    }
    if (!v.is_number()) return std::nullopt;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) >= kFloatOverflow) return std::nullopt;
    return static_cast<float>(d);
}

std::optional<int32_t> IntFromJson(const Json& v) {
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i < INT32_MIN || i > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

// Reads one entry of the file; on failure `problem` says what is wrong with it.
template <class Value>
std::optional<Value> EntryFromJson(const Json& entry, std::string& problem) {
    if (!entry.is_object()) {
        problem = "is not an object with a type and a value";
        return std::nullopt;
    }
    auto type = entry.find("type");
    auto value = entry.find("value");
    if (type == entry.end() || !type->is_string() || value == entry.end()) {
        problem = "lacks its type or its value";
        return std::nullopt;
    }
    const auto& typeName = type->get_ref<const std::string&>();
    if (typeName == "int") {
        if (auto i = IntFromJson(*value)) return Value(*i);
        problem = "is not a 32-bit integer";
    } else if (typeName == "float") {
        if (auto f = FloatFromJson(*value)) return Value(*f);
        problem = "is not a 32-bit float";
    } else if (typeName == "string") {
        if (value->is_string()) return Value(value->get<std::string>());
        problem = "is not a text";
    } else {
        problem = "has the unknown type " + Quoted(typeName);
    }
    return std::nullopt;
}

bool SameValue(const std::variant<int32_t, float, std::string>& a,
               const std::variant<int32_t, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    if (auto* fa = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

bool WriteAll(FileSystem& files, int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = files.Write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(FileSystem& files, int fd, std::string& text) {
    char buf[16384];
    for (;;) {
        ssize_t n = files.Read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        text.append(buf, static_cast<size_t>(n));
    }
}

// Writes `text` to a new file at `path` (which must not exist yet when `exclusive`) and syncs it. On
// failure the partial file is removed and errno says why.
bool WriteSyncedFile(FileSystem& files, const std::string& path, const std::string& text, bool exclusive) {
    int fd = files.Open(path, O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(files, fd, text) && files.Sync(fd) == 0;
    int error = errno;
    if (files.Close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        files.Unlink(path);
        errno = error;
    }
    return ok;
}

std::string TimeStamp() {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

}  // namespace

PreferenceStore::PreferenceStore(std::string directory, FileSystem& files)
    : files_(files),
      directory_(std::move(directory)),
      path_(directory_ + "/" + kFileName),
      tempPath_(path_ + ".tmp") {
    // A directory that cannot be made is reported by the first flush, which says why saving fails.
    files_.CreateDirectories(directory_);
    Load();
}

PreferenceStore::~PreferenceStore() {
    try {
        FlushIfDirty();
    } catch (...) {
        // Nothing may escape a destructor; a failed flush has already been logged.
    }
}

void PreferenceStore::Set(const std::string& key, Value value) {
    if (!IsValidUtf8(key))
        log::Warning("Preference key " + Quoted(key) +
                     " is not valid UTF-8; it is saved with replacement characters");
    if (auto* s = std::get_if<std::string>(&value); s && !IsValidUtf8(*s))
        log::Warning("Preference " + Quoted(key) +
                     " holds text that is not valid UTF-8; it is saved with replacement characters");
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (SameValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        values_.emplace(key, std::move(value));
    }
    dirty_ = true;
}

void PreferenceStore::SetInt(const std::string& key, int32_t value) {
    Set(key, Value(value));
}
void PreferenceStore::SetFloat(const std::string& key, float value) {
    Set(key, Value(value));
}
void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    Set(key, Value(value));
}

int32_t PreferenceStore::GetInt(const std::string& key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

bool PreferenceStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

std::optional<PreferenceStore::Type> PreferenceStore::TypeOf(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return static_cast<Type>(it->second.index());
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_)
        keys.push_back(key);
    return keys;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) dirty_ = true;
}

void PreferenceStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

bool PreferenceStore::FlushIfDirty() {
    return dirty_ ? Flush() : true;
}

bool PreferenceStore::Flush() {
    std::optional<Failure> failure = WriteFile();
    if (!failure) {
        if (saveProblem_) log::Info("Preferences are saved to " + path_ + " again");
        saveProblem_.reset();
        dirty_ = false;
        return true;
    }
    std::string problem = ProblemText(failure->error);
    // Once per cause: a game that cannot save tries again after every change, and a log line per try
    // says nothing new.
    if (problem != saveProblem_)
        log::Error("Could not save preferences to " + path_ + ": " + failure->what + ": " +
                   std::strerror(failure->error) + " (" + problem +
                   "). The values stay in memory; further failed saves for this reason are not logged");
    saveProblem_ = std::move(problem);
    return false;
}

std::optional<PreferenceStore::Failure> PreferenceStore::WriteFile() {
    if (files_.CreateDirectories(directory_) != 0)
        return Failure{errno, "cannot create the data directory " + directory_};

    Json values = Json::object();
    for (const auto& [key, value] : values_) {
        Json entry;
        entry["type"] = TypeName(static_cast<Type>(value.index()));
        if (auto* i = std::get_if<int32_t>(&value)) {
            entry["value"] = *i;
        } else if (auto* f = std::get_if<float>(&value)) {
            entry["value"] = FloatToJson(*f);
        } else {
            entry["value"] = std::get<std::string>(value);
        }
        values[key] = std::move(entry);
    }
    // Written by hand around the values so the version comes first for whoever opens the file. JSON text
    // holds no raw line breaks, so indenting after each one is safe.
    std::string body = values.dump(2, ' ', false, Json::error_handler_t::replace);
    std::string text = "{\n  \"version\": " + std::to_string(kFormatVersion) + ",\n  \"values\": ";
    for (char c : body) {
        text += c;
        if (c == '\n') text += "  ";
    }
    text += "\n}\n";

    // The real file is only ever replaced by a rename of a complete, synced copy, so a kill at any moment
    // leaves either the old or the new contents, never a mix.
    if (!WriteSyncedFile(files_, tempPath_, text, false)) return Failure{errno, "cannot write " + tempPath_};
    // A damaged file is kept aside only now that its replacement is complete: on a disk too full for the
    // new file the damaged one stays exactly where it is, still holding what the next start can recover.
    if (badFilePending_) {
        if (std::optional<Failure> failure = KeepDamagedFile()) {
            files_.Unlink(tempPath_);
            return failure;
        }
    }
    if (files_.Rename(tempPath_, path_) != 0) {
        Failure failure{errno, "cannot replace " + path_};
        files_.Unlink(tempPath_);
        return failure;
    }

    // The rename itself is durable only once the directory is synced. The new contents are already in
    // place for this and every later process, so a failure here only weakens power-loss safety.
    int dirFd = files_.Open(directory_, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if ((dirFd < 0 || (files_.Sync(dirFd) != 0 && errno != EINVAL)) && !directorySyncWarned_) {
        log::Warning("Preferences saved, but the data directory " + directory_ +
                     " could not be synced: " + ErrnoText());
        directorySyncWarned_ = true;
    }
    if (dirFd >= 0) files_.Close(dirFd);
    return std::nullopt;
}

std::optional<PreferenceStore::Failure> PreferenceStore::KeepDamagedFile() {
    if (files_.Exists(path_) != 0) {
        badFilePending_ = false;  // gone (removed by the player): nothing left to keep
        damagedBytes_.reset();
        return std::nullopt;
    }
    // A second name for the damaged file costs no space and keeps its bytes even when they could not be
    // read; disks without hard links get a copy of the bytes that were read instead.
    const std::string stamp = TimeStamp();
    for (int n = 1; n < 1000; ++n) {
        std::string aside = path_ + ".bad-" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
        bool kept = files_.Link(path_, aside) == 0;
        if (!kept && errno != EEXIST && damagedBytes_)
            kept = WriteSyncedFile(files_, aside, *damagedBytes_, true);
        if (kept) {
            log::Warning("The damaged preference file is kept as " + aside);
            badFilePending_ = false;
            damagedBytes_.reset();
            return std::nullopt;
        }
        if (errno != EEXIST)
            return Failure{errno,
                           "cannot keep the damaged file aside as " + aside + ", so it is left untouched"};
    }
    return Failure{EEXIST, "cannot find a free name to keep the damaged file aside, so it is left untouched"};
}

std::string PreferenceStore::ProblemText(int error) {
    switch (error) {
        case ENOSPC: {
            // A disk out of inodes says ENOSPC too, with blocks to spare; only the counts tell them apart.
            struct statvfs fs {};
            if (files_.StatFs(directory_, fs) == 0 && fs.f_files > 0 && fs.f_favail == 0)
                return "the disk has no room for more files";
            return "the disk is full";
        }
        case EDQUOT:
            return "the disk quota is used up";
        case EROFS:
            return "the disk is read-only";
        case EACCES:
        case EPERM:
            return "the save folder is read-only";
        case ENOENT:
        case ENOTDIR:
        case EEXIST:
            return "the save folder cannot be created";
        case EIO:
            return "the disk reported an error";
        default: {
            std::string text = std::strerror(error);
            if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
                text[0] = static_cast<char>(text[0] - 'A' + 'a');
            return text;
        }
    }
}

void PreferenceStore::Load() {
    // A temporary file only outlives a flush that was killed before its rename; the real file still holds
    // the last complete save, so the leftover is dropped.
    if (files_.Exists(tempPath_) == 0) {
        if (files_.Unlink(tempPath_) == 0)
            log::Info("Removed " + tempPath_ + " left by an interrupted save");
        else
            log::Warning("Cannot remove " + tempPath_ + " left by an interrupted save: " + ErrnoText());
    }

    std::string text;
    int fd = files_.Open(path_, O_RDONLY | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return;  // first start
    bool readOk = fd >= 0 && ReadAll(files_, fd, text);
    std::string readError = readOk ? "" : ErrnoText();
    if (fd >= 0) files_.Close(fd);
    if (!readOk) {
        log::Error("Cannot read the preference file " + path_ + ": " + readError +
                   "; starting from default settings");
        badFilePending_ = true;
        dirty_ = true;
        Flush();
        return;
    }

    // Entries are collected as the parser completes them, so a file cut off or garbled part-way still
    // gives back every entry before the damage.
    std::vector<std::pair<std::string, Json>> entries;
    std::string topKey;
    std::string entryKey;
    bool inValues = false;
    std::optional<Json> version;
    auto collect = [&](int depth, Json::parse_event_t event, Json& parsed) {
        using E = Json::parse_event_t;
        if (depth == 1) {
            if (event == E::key) {
                topKey = parsed.get<std::string>();
                inValues = false;
            } else if (event == E::object_start && topKey == "values") {
                inValues = true;
            } else if (event == E::value && topKey == "version") {
                version = parsed;
            }
        } else if (depth == 2 && inValues) {
            if (event == E::key)
                entryKey = parsed.get<std::string>();
            else if (event == E::object_end || event == E::array_end || event == E::value) {
                entries.emplace_back(entryKey, std::move(parsed));
                // Dropped from the parsed tree once taken: the parser rescans the parent for dropped
                // entries, which stays cheap only while the parent holds just this one.
                return false;
            }
        }
        return true;
    };

    std::vector<std::string> problems;
    Json root;
    try {
        root = Json::parse(text, collect);
    } catch (const Json::exception& e) {
        problems.push_back(text.empty() ? "the file is empty"
                                        : std::string("it is not valid JSON (") + e.what() + ")");
    }
    if (problems.empty()) {
        if (!root.is_object() || !root.contains("values") || !root["values"].is_object())
            problems.push_back("it has no \"values\" object");
        if (!version || *version != kFormatVersion)
            problems.push_back("its format version is not " + std::to_string(kFormatVersion));
    }

    for (const auto& [key, entry] : entries) {
        std::string problem;
        if (auto value = EntryFromJson<Value>(entry, problem))
            values_[key] = std::move(*value);
        else
            problems.push_back("entry " + Quoted(key) + " " + problem);
    }
    if (problems.empty()) return;

    std::string report = "The preference file " + path_ + " is damaged: ";
    for (size_t i = 0; i < problems.size(); ++i)
        report += (i ? "; " : "") + problems[i];
    report +=
        ". Recovered " + std::to_string(values_.size()) + " value(s); everything else starts from defaults";
    log::Error(report);
    badFilePending_ = true;
    damagedBytes_ = std::move(text);
    dirty_ = true;
    // Write the recovered values back at once, so the next start reads a clean file.
    Flush();
}

}  // namespace engine
