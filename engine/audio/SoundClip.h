// A sound held in memory: 16-bit PCM samples, mono or stereo (interleaved), at its own sample rate.
// Mono clips are placed in the world by 3D sources; stereo clips always play as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::audio {

class SoundClip {
public:
    // `samples` holds frameCount·channels values; channels is 1 or 2, the rate is in hertz.
    SoundClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    const std::vector<int16_t>& Samples() const { return samples_; }
    size_t FrameCount() const { return samples_.size() / static_cast<size_t>(channels_); }
    // Length in seconds at pitch 1.
    double Duration() const { return static_cast<double>(FrameCount()) / sampleRate_; }

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<int16_t> samples_;
};

}  // namespace engine::audio
