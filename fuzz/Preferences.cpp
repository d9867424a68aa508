// The bytes as the preference file in a data folder. The store must start whatever the file holds, and
// what it keeps must come back the same after it writes the file again.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/prefs/PreferenceStore.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

// A private folder in memory where there is one: every input writes and syncs the file.
const fs::path& DataDir() {
    static const fs::path dir = [] {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "strikefeed-fuzz-prefs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) fuzz::Broken("cannot make a data folder");
        static struct Cleanup {
            std::string path;
            ~Cleanup() {
                std::error_code ec;
                fs::remove_all(path, ec);
            }
        } cleanup{pattern};
        return fs::path(pattern);
    }();
    return dir;
}

struct Snapshot {
    std::vector<std::string> keys;
    std::vector<std::string> values;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Read(const engine::PreferenceStore& store) {
    Snapshot s;
    s.keys = store.Keys();
    for (auto& k : s.keys) {
        switch (*store.TypeOf(k)) {
            case engine::PreferenceStore::Type::Int:
                s.values.push_back("i" + std::to_string(store.GetInt(k)));
                break;
            case engine::PreferenceStore::Type::Float: {
                float f = store.GetFloat(k);
                s.values.push_back(std::isnan(f) ? "fnan" : "f" + std::to_string(f));
                break;
            }
            case engine::PreferenceStore::Type::String:
                s.values.push_back("s" + store.GetString(k));
                break;
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SharedRuntime(false);  // quiet log
    const fs::path& dir = DataDir();
    std::error_code ec;
    for (auto& f : fs::directory_iterator(dir, ec))
        fs::remove_all(f.path(), ec);
    {
        std::ofstream out(dir / engine::PreferenceStore::kFileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Snapshot first;
    {
        engine::PreferenceStore store(dir.string());
        first = Read(store);
        store.Flush();
    }
    engine::PreferenceStore again(dir.string());
    if (Read(again) != first) fuzz::Broken("the preferences read back differ from the ones written");
    if (again.IsDirty()) fuzz::Broken("a file the store wrote itself was read back as damaged");
    return 0;
}
