// Where the game keeps its preference store and saves when no --data-dir is given.
#pragma once

#include <string>

namespace engine {

// $XDG_DATA_HOME/strikefeed, or ~/.local/share/strikefeed when XDG_DATA_HOME is unset or not absolute.
// The directory is created when missing (a failure is logged; the path is returned anyway).
std::string DefaultDataDir();

// Creates `directory` and its parents when missing. False (and an error in the log) when it cannot be
// created or exists as something other than a directory.
bool EnsureDirectory(const std::string& directory);

}  // namespace engine
