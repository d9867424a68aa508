// The advertising configuration of a build: the services' game identifiers and unit identifiers, and how
// the desktop house-advertisement player behaves. Read from "ads.json" in the data directory, or, when
// that file is absent, from "settings/ads.json" of the content. A file that cannot be read or has a bad
// value is reported in the log and leaves the values it could not give empty.
#pragma once

#include <string>

namespace engine::ads {

struct AdSettings {
    std::string rewardedAdUnitId;  // the unit the advertising controller loads
    std::string androidGameId, iOSGameId;
    std::string androidAdUnitId, iOSAdUnitId;  // the second service's rewarded unit
    bool testMode = false;

    // House advertisements.
    float houseAdSeconds = 0;  // how long a creative plays before the reward is earned
    bool houseAdFailToLoad = false, houseAdFailToShow = false;

    // Reads the file at `path`; false (and `error` set) when it is missing or malformed.
    static bool ReadFile(const std::string& path, AdSettings& out, std::string& error);
    // The data directory's file, else the content's; errors go to the log.
    static AdSettings Load(const std::string& dataDir, const std::string& contentDir);
};

}  // namespace engine::ads
