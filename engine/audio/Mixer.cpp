/*
 * Stores group levels in decibels and turns them into the linear gain a sound gets. Parameters are
 * a second map from exposed name to group, so SetFloat and GetFloat go through it to reach the
 * level, while GroupGain walks from a group up to the master. Groups and parameters are added but
 * not removed, which is why lookups through a stored group name do not check for a missing group.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Decibels.h"
#include "engine/core/Log.h"

namespace engine::audio {

Mixer::Mixer() {
    // Inserted directly because AddGroup needs an existing parent; it must come before the two
    // groups below, which hang under it.
    groups_[kMaster] = Group{};
    AddGroup(kMusic);
    AddGroup(kSounds);
    Expose("masterVolume", kMaster);
    Expose("musicVolume", kMusic);
    Expose("soundsVolume", kSounds);
}

bool Mixer::AddGroup(const std::string& name, const std::string& parent) {
    if (name.empty() || groups_.count(name) || !groups_.count(parent)) return false;
    groups_[name] = Group{parent, 0};
    return true;
}

bool Mixer::HasGroup(std::string_view name) const {
    return groups_.find(name) != groups_.end();
}

bool Mixer::Expose(const std::string& parameter, const std::string& group) {
    if (parameter.empty() || parameters_.count(parameter) || !groups_.count(group)) return false;
    parameters_[parameter] = group;
    return true;
}

bool Mixer::SetFloat(const std::string& parameter, float decibels) {
    auto p = parameters_.find(parameter);
    if (p == parameters_.end()) {
        log::Warning("the mixer has no parameter \"" + parameter + "\"");
        return false;
    }
    // std::clamp would pass NaN through, and DecibelsToGain would then turn it into a gain of 0,
    // muting the group.
    if (std::isnan(decibels)) {
        log::Warning("the mixer parameter \"" + parameter + "\" was given a value that is not a number");
        return false;
    }
    groups_.find(p->second)->second.decibels = std::clamp(decibels, kSilentDecibels, kMaxDecibels);
    return true;
}

bool Mixer::GetFloat(const std::string& parameter, float& decibels) const {
    auto p = parameters_.find(parameter);
    if (p == parameters_.end()) return false;
    decibels = groups_.find(p->second)->second.decibels;
    return true;
}

std::vector<std::string> Mixer::Parameters() const {
    std::vector<std::string> out;
    for (auto& [name, group] : parameters_)
        out.push_back(name);
    return out;
}

float Mixer::GroupGain(std::string_view group) const {
    auto g = groups_.find(group);
    if (g == groups_.end()) {
        if (warnedGroups_.insert(std::string(group)).second)
            log::Warning("no mixer group \"" + std::string(group) + "\"; its sounds go to the master group");
        g = groups_.find(kMaster);
    }
    float gain = 1;
    // The tree is built only by AddGroup, which needs an existing parent, so this walk ends.
    while (true) {
        // With Sounds at -20 dB and Master at -6 dB the product is 0.1 × 0.501, about 0.05; a
        // single group at -80 dB on the way up makes it exactly 0.
        gain *= DecibelsToGain(g->second.decibels);
        if (g->second.parent.empty()) break;
        g = groups_.find(g->second.parent);
    }
    return gain;
}

}  // namespace engine::audio
