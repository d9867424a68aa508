// How the audio module starts: which output it uses and where its clips come from.
#pragma once

#include <string>

namespace engine::audio {

enum class AudioOutput {
    Automatic,  // the default device, or silence when the runtime is headless or no device opens
    Device,     // the default (or named) device, or silence when none opens
    Loopback,   // renders into memory each frame, for tests; also when headless
    Silent,     // no device at all; sources keep their play state and timing
};

struct AudioOptions {
    AudioOutput output = AudioOutput::Automatic;
    std::string deviceName;  // empty: the system's default output
    int loopbackSampleRate = 44100;
    float loopbackKeepSeconds = 30;  // the loopback keeps at most this much of its latest output
    bool synthesiseClips = true;
    // WAV files loaded into the clip library at start; empty: "<content>/sounds" when it exists.
    std::string soundsDir;
};

}  // namespace engine::audio
