/*
 * Keeps the play state of one main voice and a list of one-shots, and mirrors it to the output
 * device when there is one. Play and PlayOneShot only create voices; Apply later gives them
 * hardware voices and sends gain, pitch and direction, and Advance moves their clocks and drops
 * those that have ended. Because the clocks live here and not in the device, sounds also end on
 * time without one. Everything that plays goes through Attach first, since clips, mixer and device
 * are all reached through system_.
 */
#include "engine/audio/SoundSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/detail/OpenAlDevice.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace engine::audio {

namespace {
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 10.0f;
// A delayed start this close to due counts as due, so float rounding of frame times cannot cost a frame.
constexpr double kDueEpsilon = 1e-6;
}  // namespace

void SoundSource::Describe(Describer<SoundSource>& d) {
    d.Field("clip", &SoundSource::clip)
        .Field("volume", &SoundSource::volume)
        .Field("pitch", &SoundSource::pitch)
        .Field("loop", &SoundSource::loop)
        .Field("mute", &SoundSource::mute)
        .Field("playOnEnable", &SoundSource::playOnEnable)
        .Field("spatialBlend", &SoundSource::spatialBlend)
        .Field("minDistance", &SoundSource::minDistance)
        .Field("maxDistance", &SoundSource::maxDistance)
        .Field("outputGroup", &SoundSource::outputGroup);
    d.Method("Play", &SoundSource::Play)
        .Method("Stop", &SoundSource::Stop)
        .Method("PlayDelayed", &SoundSource::PlayDelayed)
        .Method("PlayOneShot", &SoundSource::PlayOneShotByName);
}

SoundSource::~SoundSource() {
    Detach();
}

bool SoundSource::Attach() {
    if (system_) return true;
    // Live is not required: a neighbouring component's creation hook may start this source before the
    // scene has switched it on. An enabled source on an active object is as good as live.
    if (!Enabled() || !Object().GetScene() || !Object().ActiveInHierarchy() || IsDestroying()) return false;
    AudioSystem* s = AudioSystem::Of(GetRuntime());
    if (!s) {
        log::Warning("\"" + Object().Name() + "\" plays a sound, but audio is not installed");
        return false;
    }
    s->Register(*this);
    return true;
}

void SoundSource::Detach() {
    // Stop comes before Unregister because Release reaches the device through system_. Disabling,
    // destroying and the destructor may each run this in turn, and a repeated Stop finds no voices
    // left.
    Stop();
    if (system_) system_->Unregister(*this);
}

void SoundSource::OnEnabled() {
    if (Attach() && playOnEnable) Play();
}

void SoundSource::OnDisabled() {
    Detach();
}

void SoundSource::OnDestroyed() {
    Detach();
}

void SoundSource::Release(Voice& v) {
    if (v.hardware && system_ && system_->Device()) system_->Device()->ReleaseVoice(v.hardware);
    // Zero means no hardware voice, so a second Release of the same voice does nothing.
    v.hardware = 0;
}

void SoundSource::Play() {
    if (!Attach()) {
        log::Warning("the sound source on \"" + Object().Name() + "\" is switched off and cannot play");
        return;
    }
    // The waiting start and the old main voice go before the clip is checked, so Play with a
    // missing or unknown clip still silences the main clip. One-shots play on.
    delay_ = -1;
    if (main_) {
        Release(*main_);
        main_.reset();
    }
    if (clip.empty()) {
        log::Warning("the sound source on \"" + Object().Name() + "\" has no clip to play");
        return;
    }
    auto c = system_->Clips().Find(clip);
    if (!c) {
        log::Warning("the sound source on \"" + Object().Name() + "\" names the clip \"" + clip +
                     "\", which is not in the clip library");
        return;
    }
    // A clip without frames has length 0; looped, std::fmod in Advance would make its position
    // NaN, and it would never end.
    if (c->FrameCount() == 0) return;
    main_ = Voice{std::move(c), 0.0, 1.0f, 0};
}

void SoundSource::PlayDelayed(float seconds) {
    // Play does the attaching, the clip checks and the warnings; a delay then discards the voice
    // it made, which has no hardware voice yet. Advance looks the clip up again by name when the
    // delay runs out, so a change to the clip field in the meantime takes effect.
    Play();
    if (!main_) return;
    if (!(seconds > 0)) return;  // no delay (or a bad one): plays at once
    Release(*main_);
    main_.reset();
    delay_ = seconds;
}

void SoundSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    if (!Attach()) {
        log::Warning("the sound source on \"" + Object().Name() + "\" is switched off and cannot play");
        return;
    }
    auto c = system_->Clips().Find(clipName);
    if (!c) {
        log::Warning("\"" + Object().Name() + "\" plays the clip \"" + clipName +
                     "\", which is not in the clip library");
        return;
    }
    PlayOneShot(std::move(c), volumeScale);
}

void SoundSource::PlayOneShot(std::shared_ptr<const SoundClip> oneShot, float volumeScale) {
    if (!oneShot || oneShot->FrameCount() == 0) return;
    if (!Attach()) {
        log::Warning("the sound source on \"" + Object().Name() + "\" is switched off and cannot play");
        return;
    }
    // std::max with 0 first turns a negative or NaN scale into silence; there is no upper limit,
    // so a scale above 1 boosts.
    oneShots_.push_back(Voice{std::move(oneShot), 0.0, std::max(0.0f, volumeScale), 0});
}

void SoundSource::Stop() {
    delay_ = -1;
    if (main_) Release(*main_);
    main_.reset();
    for (auto& v : oneShots_)
        Release(v);
    oneShots_.clear();
}

float SoundSource::EffectivePitch() const {
    // std::clamp would let NaN through, and a NaN position never reaches the end of its clip.
    if (std::isnan(pitch)) return 1.0f;
    return std::clamp(pitch, kMinPitch, kMaxPitch);
}

void SoundSource::Apply(const ListenerPose& listener) {
    const float base =
        mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * system_->GetMixer().GroupGain(outputGroup);

    // Inverse-distance falloff, clamped between the two distances, mixed in by the spatial blend.
    const float blend = std::isnan(spatialBlend) ? 0.0f : std::clamp(spatialBlend, 0.0f, 1.0f);
    Vec3 direction{0};
    float falloff = 1;
    if (blend > 0) {
        const Vec3 offset = Object().Position() - listener.position;
        const float d = glm::length(offset);
        // With a minDistance of 0 the falloff would be 0 at every distance; the floor of 0.01
        // avoids that, and keeping farthest at or above nearest holds the falloff to 1 at most.
        const float nearest = std::max(minDistance, 0.01f);
        const float farthest = std::max(maxDistance, nearest);
        // At the default distances, 4 m gives 1/4 = 0.25, and 1000 m gives 1/500 = 0.002, the same
        // as at 500 m. A blend of 0.5 turns the 0.25 into 1 - 0.75 × 0.5 = 0.625.
        if (d > nearest) falloff = nearest / std::min(d, farthest);
        // The inverse rotation turns the world offset into the listener's own frame. Nearly on top
        // of the listener the direction stays zero, which avoids dividing by a tiny distance.
        if (d > 1e-4f) direction = glm::inverse(listener.rotation) * (offset / d);
    }
    const float spatialGain = 1.0f + (falloff - 1.0f) * blend;
    // Set before the device check, so CurrentGain also works without a device.
    lastGain_ = base * spatialGain;

    detail::OpenAlDevice* device = system_->Device();
    if (!device) return;
    detail::VoiceParams p;
    p.pitch = EffectivePitch();
    p.direction = direction;
    auto send = [&](Voice& v, bool loops) {
        p.gain = lastGain_ * v.volumeScale;
        p.loop = loops;
        if (v.hardware) {
            device->Update(v.hardware, p);
            return;
        }
        // Without a free voice the sound keeps its clock silently and joins in once one frees up.
        v.hardware = device->AcquireVoice();
        // Starting at v.position rather than 0 lets a voice that waited for hardware come in where
        // its clock already is.
        if (v.hardware) device->Start(v.hardware, v.clip, v.position, p);
    };
    if (main_) send(*main_, loop);
    for (auto& v : oneShots_)
        send(v, false);
}

void SoundSource::Advance(double dt) {
    // Positions count clip seconds at pitch 1, so a 0.016 s frame at pitch 2 moves them by 0.032.
    const double step = dt * EffectivePitch();
    if (main_) {
        main_->position += step;
        const double length = main_->clip->Duration();
        if (main_->position >= length) {
            if (loop) {
                // The remainder keeps the overrun: a 1 s clip at 1.02 goes on from 0.02, and a
                // frame longer than several loops still lands inside the clip.
                main_->position = std::fmod(main_->position, length);
            } else {
                Release(*main_);
                main_.reset();
            }
        }
    }
    for (auto& v : oneShots_) {
        v.position += step;
        // A Voice does not free its hardware when destroyed, so this must happen before the erase
        // below.
        if (v.position >= v.clip->Duration()) Release(v);
    }
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [](const Voice& v) { return v.position >= v.clip->Duration(); }),
                    oneShots_.end());
    // Runs after the main voice has moved, so a clip started here is not advanced twice in one
    // frame. The delay counts plain audio time, unaffected by pitch.
    if (delay_ >= 0) {
        delay_ -= dt;
        if (delay_ <= kDueEpsilon) {
            const double late = std::max(0.0, -delay_);
            delay_ = -1;
            auto c = system_->Clips().Find(clip);
            if (c && c->FrameCount() > 0) {
                main_ = Voice{std::move(c), 0.0, 1.0f, 0};
                // Makes up for the part of the frame after the due moment: 0.01 s left and a 0.016
                // s frame make it 0.006 s late, so at pitch 2 the clip starts at 0.012.
                main_->position = late * EffectivePitch();
            }
        }
    }
}

}  // namespace engine::audio
