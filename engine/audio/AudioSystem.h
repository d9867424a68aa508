// The audio module's engine system: the output device (or silence), the mixer, the clip library, the
// listener and the sources. Once per frame, after everything else has run, it sends every source's state
// to the device and moves the audio clock on by the frame's real time.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioOptions.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Math.h"
#include "engine/scene/Runtime.h"

namespace engine::audio {

namespace detail {
class OpenAlDevice;
}
class SoundSource;
class SoundListener;

// Where the hearing is done from, in world space.
struct ListenerPose {
    Vec3 position{0};
    Quat rotation = engine::Identity();
};

class AudioSystem : public System {
public:
    AudioSystem(Runtime& runtime, AudioOptions options = {});
    ~AudioSystem() override;

    // The runtime's audio system, or null when audio was not installed.
    static AudioSystem* Of(Runtime& runtime) { return runtime.GetSystem<AudioSystem>(); }

    // The output actually in use: Device, Loopback or Silent.
    AudioOutput Output() const { return output_; }
    Mixer& GetMixer() { return mixer_; }
    ClipLibrary& Clips() { return clips_; }
    ListenerPose Listener() const { return listener_; }

    // ---- loopback output (empty in other modes) ----
    int SampleRate() const;
    // Everything rendered since the last clear (at most the last loopbackKeepSeconds), interleaved
    // stereo floats in [-1, 1].
    const std::vector<float>& Rendered() const { return rendered_; }
    void ClearRendered() { rendered_.clear(); }

    void EndFrame() override;

    // ---- used by the sound components ----
    void Register(SoundSource& source);
    void Unregister(SoundSource& source);
    void Register(SoundListener& listener);
    void Unregister(SoundListener& listener);
    detail::OpenAlDevice* Device() { return device_.get(); }

private:
    void PickListener();
    void LoadClips(Runtime& runtime);

    Runtime& runtime_;
    AudioOptions options_;
    AudioOutput output_ = AudioOutput::Silent;
    std::unique_ptr<detail::OpenAlDevice> device_;
    Mixer mixer_;
    ClipLibrary clips_;
    std::vector<SoundSource*> sources_;
    std::vector<SoundListener*> listeners_;
    ListenerPose listener_;
    bool warnedListeners_ = false;
    std::vector<float> rendered_;
    double renderCarry_ = 0;  // fraction of a sample frame owed to the next render
    uint64_t frames_ = 0;
};

}  // namespace engine::audio
