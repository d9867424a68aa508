// The mixer: a tree of named groups, each with a level in decibels, and parameters exposed by name that
// set a group's level (the settings screen moves "musicVolume" and "soundsVolume").
//
// A new mixer has "Master" with "Music" and "Sounds" under it, exposed as "masterVolume", "musicVolume"
// and "soundsVolume", all at 0 dB.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine::audio {

class Mixer {
public:
    static constexpr const char* kMaster = "Master";
    static constexpr const char* kMusic = "Music";
    static constexpr const char* kSounds = "Sounds";

    Mixer();

    // Adds a group under `parent`. False when the name is taken or the parent does not exist.
    bool AddGroup(const std::string& name, const std::string& parent = kMaster);
    bool HasGroup(std::string_view name) const;
    // Exposes `group`'s level as `parameter`. False when the group does not exist or the name is taken.
    bool Expose(const std::string& parameter, const std::string& group);

    // Sets an exposed parameter in decibels, clamped to [kSilentDecibels, kMaxDecibels]. False (and the
    // mixer unchanged) for an unknown name or a value that is not a number.
    bool SetFloat(const std::string& parameter, float decibels);
    // The parameter's level in decibels as last set; false for an unknown name.
    bool GetFloat(const std::string& parameter, float& decibels) const;
    std::vector<std::string> Parameters() const;

    // The linear gain a sound routed to `group` gets: the product of the gains of the group and all its
    // parents. An unknown group is routed to the master group (with one warning per name).
    float GroupGain(std::string_view group) const;

private:
    struct Group {
        std::string parent;  // empty for the master group
        float decibels = 0;
    };
    std::map<std::string, Group, std::less<>> groups_;
    std::map<std::string, std::string, std::less<>> parameters_;  // parameter -> group
    mutable std::set<std::string, std::less<>> warnedGroups_;
};

}  // namespace engine::audio
