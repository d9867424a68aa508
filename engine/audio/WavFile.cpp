/*
 * Turns WAV bytes into 16-bit sound clips and clips back into WAV bytes, with thin file wrappers
 * around both directions. Decoding walks the RIFF chunks first, noting the format fields and where
 * the samples lie, then checks those fields, and only then converts the samples. A refusal returns
 * null with a sentence in the error string, to which the file loader adds the path. Encoding
 * writes 16-bit PCM whatever depth the clip was loaded from.
 */
#include "engine/audio/WavFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace engine::audio {

namespace {

// Assembles the value byte by byte, so the result depends neither on the machine's byte order nor
// on the pointer's alignment. The casts come before the shifts so that a top byte of 128 or more
// is not shifted into the sign bit of an int.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::shared_ptr<SoundClip> DecodeWav(std::span<const uint8_t> bytes, const std::string& name,
                                     std::string& error) {
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (it does not start with a RIFF/WAVE header)";
        return nullptr;
    }
    bool haveFormat = false;
    uint16_t formatTag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;

    size_t pos = 12;
    // Needs a whole 8-byte chunk header in the remaining bytes, which also keeps the subtraction
    // for the available size from wrapping below zero.
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        const size_t chunkSize = ReadU32(chunk + 4);
        const size_t available = size - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at payload byte 16, so a shorter chunk would make them
            // read into whatever follows.
            if (chunkSize < 16 || chunkSize > available) {
                error = "the format chunk is too short or cut off";
                return nullptr;
            }
            // Offsets count from the chunk header, so 8 is the first payload byte.
            formatTag = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            rate = ReadU32(chunk + 12);
            bits = ReadU16(chunk + 22);
            // The extensible header names the real format in its sub-format GUID, whose first two bytes
            // are the plain format tag.
            if (formatTag == kFormatExtensible && chunkSize >= 26) formatTag = ReadU16(chunk + 32);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (chunkSize > available) {
                error = "the sample data is cut short: the file says " + std::to_string(chunkSize) +
                        " bytes but only " + std::to_string(available) + " follow";
                return nullptr;
            }
            samples = chunk + 8;
            sampleBytes = chunkSize;
            // The walk ends at the samples, so a format chunk placed after them is not seen and
            // the file is refused below.
            break;
        }
        // Chunks are padded to an even length.
        pos += 8 + chunkSize + (chunkSize & 1);
    }

    if (!haveFormat) {
        error = "no format chunk before the sample data";
        return nullptr;
    }
    if (formatTag != kFormatPcm) {
        error = "compressed WAV data (format " + std::to_string(formatTag) +
                ") is not supported; save it as 8- or 16-bit PCM";
        return nullptr;
    }
    if (channels != 1 && channels != 2) {
        error = std::to_string(channels) + " channels are not supported; use mono or stereo";
        return nullptr;
    }
    if (bits != 8 && bits != 16) {
        error = std::to_string(bits) + "-bit samples are not supported; use 8 or 16 bits";
        return nullptr;
    }
    if (rate < 1000 || rate > 192000) {
        error = "a sample rate of " + std::to_string(rate) + " Hz is out of range";
        return nullptr;
    }
    if (!samples) {
        error = "no sample data chunk";
        return nullptr;
    }
    // The channel and bit checks above make this 1, 2 or 4, so the division below cannot be by
    // zero. A trailing partial frame is dropped: 10 bytes of 16-bit stereo give 10 / 4 = 2 frames.
    const size_t frameBytes = size_t(channels) * bits / 8;
    const size_t frames = sampleBytes / frameBytes;
    if (frames == 0) {
        error = "the file holds no samples";
        return nullptr;
    }

    std::vector<int16_t> pcm(frames * channels);
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Scaling by 256 spreads the 8-bit range over 16 bits: 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        if (bits == 8)
            pcm[i] = int16_t((int(samples[i]) - 128) * 256);  // 8-bit WAV samples are unsigned
        else
            pcm[i] = int16_t(ReadU16(samples + 2 * i));
    }
    // Drops any message left from an earlier call, so a successful decode ends with an empty
    // error.
    error.clear();
    return std::make_shared<SoundClip>(name, int(rate), int(channels), std::move(pcm));
}

std::shared_ptr<SoundClip> LoadWavFile(const std::string& path, const std::string& name, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the sound file";
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": cannot read the sound file";
        return nullptr;
    }
    auto clip = DecodeWav(bytes, name, error);
    if (!clip) error = path + ": " + error;
    return clip;
}

std::vector<uint8_t> EncodeWav(const SoundClip& clip) {
    const uint32_t dataBytes = uint32_t(clip.Samples().size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for the WAVE tag, 24 for the format
    // chunk and 8 for the data header make 36. The data length is always even, so no padding byte
    // is needed.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, kFormatPcm);
    PutU16(out, uint16_t(clip.Channels()));
    PutU32(out, uint32_t(clip.SampleRate()));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    PutU32(out, uint32_t(clip.SampleRate() * clip.Channels() * 2));
    PutU16(out, uint16_t(clip.Channels() * 2));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (int16_t s : clip.Samples())
        PutU16(out, uint16_t(s));
    return out;
}

// Encodes the whole clip in memory before opening the file, and touches the error string only on
// failure.
bool SaveWavFile(const SoundClip& clip, const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes = EncodeWav(clip);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
        error = path + ": cannot write the sound file";
        return false;
    }
    return true;
}

}  // namespace engine::audio
