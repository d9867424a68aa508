/*
 * Turns one ads.json file into settings, taking it whole or not at all. Load() chooses the path
 * and logs failures; ReadFile() parses into a local copy and hands it over only after the checks
 * have passed, so a bad value late in the file also discards the good ones before it.
 */
#include "engine/services/ads/AdSettings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine::ads {
namespace {

// A missing key is a success that leaves `out` at its default; only a value of the wrong type
// fails, with `error` naming the key.
bool Text(const nlohmann::json& j, const char* key, std::string& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
        error = std::string("\"") + key + "\" must be a text";
        return false;
    }
    out = j[key].get<std::string>();
    return true;
}

bool Flag(const nlohmann::json& j, const char* key, bool& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) {
        error = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    out = j[key].get<bool>();
    return true;
}

}  // namespace

bool AdSettings::ReadFile(const std::string& path, AdSettings& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot be opened";
        return false;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "is not a JSON object";
        return false;
    }
    AdSettings s;
    // The chain stops at the first failure, so `error` describes the first bad key in this order,
    // not in the file's order.
    if (!Text(j, "rewardedAdUnitId", s.rewardedAdUnitId, error) ||
        !Text(j, "androidGameId", s.androidGameId, error) || !Text(j, "iOSGameId", s.iOSGameId, error) ||
        !Text(j, "androidAdUnitId", s.androidAdUnitId, error) ||
        !Text(j, "iOSAdUnitId", s.iOSAdUnitId, error) || !Flag(j, "testMode", s.testMode, error))
        return false;
    if (j.contains("houseAds")) {
        const nlohmann::json& h = j["houseAds"];
        if (!h.is_object()) {
            error = "\"houseAds\" must be an object";
            return false;
        }
        if (h.contains("seconds")) {
            // Zero is refused here, yet leaving the key out keeps the default of 0, a length that
            // HouseAdPanel::Play turns down.
            if (!h["seconds"].is_number() || h["seconds"].get<double>() <= 0) {
                error = "\"houseAds.seconds\" must be a number above 0";
                return false;
            }
            s.houseAdSeconds = h["seconds"].get<float>();
        }
        if (!Flag(h, "failToLoad", s.houseAdFailToLoad, error) ||
            !Flag(h, "failToShow", s.houseAdFailToShow, error))
            return false;
    }
    out = s;
    return true;
}

AdSettings AdSettings::Load(const std::string& dataDir, const std::string& contentDir) {
    namespace fs = std::filesystem;
    AdSettings s;
    std::string error;
    std::error_code ec;
    std::string path;
    // Existence alone decides. A data directory file that exists but is malformed still hides the
    // content's file, and the result is then the defaults.
    if (!dataDir.empty() && fs::exists(fs::path(dataDir) / "ads.json", ec))
        path = (fs::path(dataDir) / "ads.json").string();
    else if (!contentDir.empty() && fs::exists(fs::path(contentDir) / "settings" / "ads.json", ec))
        path = (fs::path(contentDir) / "settings" / "ads.json").string();
    if (path.empty()) {
        log::Warning(
            "Advertisements: no ads.json in the data directory or the content; no advertisement "
            "can be loaded");
        return s;
    }
    // On failure `s` is untouched, so the caller receives default settings rather than a
    // half-filled set.
    if (!ReadFile(path, s, error))
        log::Error("Advertisements: " + path + ": " + error + "; no advertisement can be loaded");
    return s;
}

}  // namespace engine::ads
