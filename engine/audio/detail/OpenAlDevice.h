// The OpenAL Soft side of the audio module: an output device (or a loopback device that renders into
// memory), a pool of hardware voices and the clips uploaded to it. Nothing outside engine/audio sees it,
// and no OpenAL type appears here.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/core/Math.h"

namespace engine::audio::detail {

struct VoiceParams {
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    // Where the sound comes from, as a direction in the listener's frame (x right, y up, z forward);
    // zero plays it centred.
    Vec3 direction{0};
};

class OpenAlDevice {
public:
    // Opens an output device (empty name: the system default). Null with `error` set when none opens.
    static std::unique_ptr<OpenAlDevice> OpenOutput(const std::string& deviceName, std::string& error);
    // Opens a device that plays nothing by itself and renders stereo on request (tests).
    static std::unique_ptr<OpenAlDevice> OpenLoopback(int sampleRate, std::string& error);
    ~OpenAlDevice();
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

    bool IsLoopback() const { return loopback_; }
    int SampleRate() const { return sampleRate_; }
    const std::string& Name() const { return name_; }

    // A free voice, or 0 when every voice the device offers is in use.
    unsigned AcquireVoice();
    void ReleaseVoice(unsigned voice);
    // Starts `clip` on the voice, `offsetSeconds` into it (at pitch 1).
    void Start(unsigned voice, const std::shared_ptr<const SoundClip>& clip, double offsetSeconds,
               const VoiceParams& params);
    void Update(unsigned voice, const VoiceParams& params);
    // Loopback only: renders `frames` stereo frames and appends them (interleaved floats) to `out`.
    void Render(int frames, std::vector<float>& out);
    // Frees the uploaded copies of clips nobody holds any more.
    void ForgetUnusedClips();

private:
    OpenAlDevice() = default;
    bool CreateContext(const int* attributes, std::string& error);
    void MakeCurrent();
    unsigned BufferFor(const std::shared_ptr<const SoundClip>& clip);

    void* device_ = nullptr;   // ALCdevice*
    void* context_ = nullptr;  // ALCcontext*
    bool loopback_ = false;
    bool floatOutput_ = false;
    int sampleRate_ = 0;
    std::string name_;
    void* renderSamples_ = nullptr;  // alcRenderSamplesSOFT
    std::vector<unsigned> allVoices_;
    std::vector<unsigned> freeVoices_;
    bool voicesExhausted_ = false;
    struct Upload {
        std::weak_ptr<const SoundClip> clip;
        unsigned buffer = 0;
    };
    std::map<const SoundClip*, Upload> uploads_;
    std::vector<int16_t> shortScratch_;
};

}  // namespace engine::audio::detail
