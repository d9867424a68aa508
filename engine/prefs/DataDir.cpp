/*
 * Works out where user data belongs and makes sure the directory exists. The base is an absolute
 * XDG_DATA_HOME, else a folder under the home directory, else the current directory.
 * DefaultDataDir adds the game's folder and ignores whether creating it succeeded.
 */
#include "engine/prefs/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

// An unset, empty or relative HOME falls through to the password database; an empty result means
// neither gave a directory.
std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// The base directory for user data, following the XDG rules (which say a relative XDG_DATA_HOME is to be
// ignored).
std::string DataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
    if (std::string home = HomeDirectory(); !home.empty()) return home + "/.local/share";
    log::Warning("No home directory found; keeping game data under ./strikefeed");
    return std::string(".");
}

}  // namespace

bool EnsureDirectory(const std::string& directory) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // An error here is not final, since create_directories sets ec afresh.
    if (fs::is_directory(directory, ec)) return true;
    fs::create_directories(directory, ec);
    if (ec) {
        log::Error("Cannot create the data directory " + directory + ": " + ec.message());
        return false;
    }
    if (!fs::is_directory(directory, ec)) {
        log::Error("The data directory " + directory + " exists but is not a directory");
        return false;
    }
    return true;
}

std::string DefaultDataDir() {
    std::string dir = DataHome() + "/strikefeed";
    EnsureDirectory(dir);
    return dir;
}

}  // namespace engine
