/*
 * Opens an output device or falls back to silence, fills the clip library once, then serves the
 * registered sources and listeners from EndFrame. Components are held as plain pointers, with
 * their own system_ field marking membership, and nothing here owns them. In a frame the listener
 * pose is chosen first, sources apply their state against it, a loopback device renders, and only
 * then do sources advance. EndFrame walks the source list directly, so Apply and Advance must not
 * register or unregister sources.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/SoundListener.h"
#include "engine/audio/SoundSource.h"
#include "engine/audio/detail/OpenAlDevice.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace engine::audio {

AudioSystem::AudioSystem(Runtime& runtime, AudioOptions options)
    : runtime_(runtime), options_(std::move(options)) {
    std::string error;
    switch (options_.output) {
        case AudioOutput::Silent:
            break;
        case AudioOutput::Loopback:
            device_ = detail::OpenAlDevice::OpenLoopback(std::max(8000, options_.loopbackSampleRate), error);
            if (!device_) log::Error("audio loopback unavailable (" + error + "); sound is off");
            break;
        case AudioOutput::Automatic:
            if (runtime.Options().headless) break;
            [[fallthrough]];
        case AudioOutput::Device:
            device_ = detail::OpenAlDevice::OpenOutput(options_.deviceName, error);
            if (!device_) log::Warning(error + "; the game runs without sound");
            break;
    }
    // Derived from what really opened, not from the request, so a failed device or loopback
    // reports Silent and construction still succeeds.
    if (device_)
        output_ = device_->IsLoopback() ? AudioOutput::Loopback : AudioOutput::Device;
    else
        output_ = AudioOutput::Silent;
    if (output_ == AudioOutput::Device) log::Info("audio output: " + device_->Name());
    LoadClips(runtime);
}

// The sources are walked through a copy, so a Detach that unregisters its source cannot reorder
// the list under the loop.
AudioSystem::~AudioSystem() {
    // Sources outliving the system (held elsewhere) must not reach back into it or its device.
    for (SoundSource* s : std::vector<SoundSource*>(sources_))
        s->Detach();
    for (SoundListener* l : listeners_)
        l->system_ = nullptr;
}

void AudioSystem::LoadClips(Runtime& runtime) {
    if (options_.synthesiseClips) clips_.AddSynthesised();
    std::string dir = options_.soundsDir;
    if (dir.empty()) {
        if (runtime.Options().contentDir.empty()) return;
        dir = runtime.Options().contentDir + "/sounds";
        // A missing default folder is skipped quietly, and the error code keeps the check from
        // throwing. A folder named in the options skips this check and goes straight to the
        // loader.
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec)) return;
    }
    std::vector<std::string> errors;
    clips_.LoadDirectory(dir, errors);
    for (auto& e : errors)
        log::Error(e);
}

int AudioSystem::SampleRate() const {
    return device_ ? device_->SampleRate() : 0;
}

void AudioSystem::Register(SoundSource& source) {
    if (source.system_ == this) return;
    source.system_ = this;
    sources_.push_back(&source);
}

void AudioSystem::Unregister(SoundSource& source) {
    if (source.system_ != this) return;
    source.system_ = nullptr;
    // Filling the gap with the last entry avoids shifting the rest, at the cost of order: removing
    // B from A, B, C, D leaves A, D, C.
    auto it = std::find(sources_.begin(), sources_.end(), &source);
    if (it != sources_.end()) {
        *it = sources_.back();
        sources_.pop_back();
    }
}

void AudioSystem::Register(SoundListener& listener) {
    if (listener.system_ == this) return;
    listener.system_ = this;
    listeners_.push_back(&listener);
}

void AudioSystem::Unregister(SoundListener& listener) {
    if (listener.system_ != this) return;
    listener.system_ = nullptr;
    // Order kept: the first listener to go live is the one that hears.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void AudioSystem::PickListener() {
    // Starting from the default pose means that with no live listener, sounds are heard from the
    // origin.
    listener_ = ListenerPose{};
    if (listeners_.empty()) return;
    if (listeners_.size() > 1 && !warnedListeners_) {
        warnedListeners_ = true;
        log::Warning("more than one sound listener is live; sounds are heard from \"" +
                     listeners_.front()->Object().Name() + "\"");
    }
    const SceneObject& o = listeners_.front()->Object();
    listener_.position = o.Position();
    listener_.rotation = o.Rotation();
}

void AudioSystem::EndFrame() {
    const double dt = std::max(0.0f, runtime_.time.unscaledDeltaTime);
    PickListener();
    for (SoundSource* s : sources_)
        s->Apply(listener_);

    if (device_ && device_->IsLoopback()) {
        // The fraction is carried over so rounding down does not lose time. At 44100 Hz a 1 ms
        // frame is 44.1 samples: 44 are rendered and 0.1 is owed to the next.
        const double exact = dt * device_->SampleRate() + renderCarry_;
        const int frames = static_cast<int>(std::floor(exact));
        renderCarry_ = exact - frames;
        device_->Render(frames, rendered_);
        // Doubled for stereo: 30 s at 44100 Hz is 2,646,000 floats. Trimming waits until the
        // buffer passes 3,969,000, then keeps the newest 2,646,000.
        const size_t keep =
            static_cast<size_t>(std::max(0.0f, options_.loopbackKeepSeconds) * device_->SampleRate()) * 2;
        // Trimmed in large steps so a long test run does not shift the buffer every frame.
        if (rendered_.size() > keep + keep / 2)
            rendered_.erase(rendered_.begin(), rendered_.end() - static_cast<std::ptrdiff_t>(keep));
    }

    for (SoundSource* s : sources_)
        s->Advance(dt);
    if (device_ && ++frames_ % 60 == 0) device_->ForgetUnusedClips();
}

}  // namespace engine::audio
