// The mixer as scene data can reach it: components that set mixer levels (the settings panel) reference
// an object carrying a SoundMixer and call SetFloat / GetFloat on it. Every SoundMixer of a runtime drives
// the one mixer of its audio system; without audio installed each keeps a mixer of its own, so levels are
// still stored and read back.
#pragma once

#include <string>

#include "engine/audio/Mixer.h"
#include "engine/scene/Component.h"

namespace engine::audio {

class SoundMixer : public Component {
public:
    // Sets an exposed parameter ("musicVolume", "soundsVolume", ...) in decibels; false for an unknown name.
    bool SetFloat(const std::string& parameter, float decibels);
    // The parameter's level in decibels; false for an unknown name.
    bool GetFloat(const std::string& parameter, float& decibels);
    Mixer& Get();

    static void Describe(Describer<SoundMixer>&) {}

private:
    Mixer own_;
};

}  // namespace engine::audio
