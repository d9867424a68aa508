#include "engine/audio/SoundClip.h"

#include <algorithm>

namespace engine::audio {

SoundClip::SoundClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(std::max(1, sampleRate)),
      channels_(channels == 2 ? 2 : 1),
      samples_(std::move(samples)) {
    // A stray odd sample in a stereo clip would shift the channels of everything after it.
    samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
}

}  // namespace engine::audio
