// Reading and writing WAV files: uncompressed PCM, 8 or 16 bits, mono or stereo. Anything else is refused
// with a sentence saying what is wrong, so a bad asset is reported instead of played as noise.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"

namespace engine::audio {

// Decodes a whole WAV file held in memory. Null and `error` set when the data is not a usable WAV.
std::shared_ptr<SoundClip> DecodeWav(std::span<const uint8_t> bytes, const std::string& name,
                                     std::string& error);
// Reads and decodes a file; the error names the file.
std::shared_ptr<SoundClip> LoadWavFile(const std::string& path, const std::string& name, std::string& error);

// A 16-bit PCM WAV file of the clip.
std::vector<uint8_t> EncodeWav(const SoundClip& clip);
bool SaveWavFile(const SoundClip& clip, const std::string& path, std::string& error);

}  // namespace engine::audio
