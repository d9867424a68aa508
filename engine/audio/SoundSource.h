// A sound player on a scene object: one main clip (play, loop, delayed play, stop) plus any number of
// overlapping one-shots, with volume, pitch, an output group of the mixer and, for 3D sounds, distance
// falloff from the object's position to the listener.
//
// Play state and timing run on the audio clock (real time, not scaled by the game's time scale) in every
// output mode, so game code that waits for a sound to end behaves the same with or without a device.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/scene/Component.h"

namespace engine::audio {

class AudioSystem;
struct ListenerPose;

class SoundSource : public Component {
public:
    std::string clip;   // name of the main clip in the clip library
    float volume = 1;   // 0..1
    float pitch = 1;    // playback speed and pitch together; kept within [0.01, 10]
    bool loop = false;  // the main clip starts again at its end; one-shots never loop
    bool mute = false;
    bool playOnEnable = false;           // starts the main clip whenever the component goes live
    float spatialBlend = 0;              // 0: plain 2D; 1: fully 3D; between: falloff partly
    float minDistance = 1;               // metres; full volume up to here
    float maxDistance = 500;             // metres; the falloff stops here (the sound stays at that level)
    std::string outputGroup = "Sounds";  // mixer group the sound goes through

    ~SoundSource() override;

    // Starts the main clip from its beginning (again, if it was playing). Cancels a delayed start.
    void Play();
    // Starts the main clip after `seconds` of audio time; any current main clip stops now.
    void PlayDelayed(float seconds);
    // Plays a clip once over whatever else this source plays, at volume × volumeScale. Stop() ends it.
    void PlayOneShot(const std::string& clipName, float volumeScale = 1);
    void PlayOneShot(std::shared_ptr<const SoundClip> oneShot, float volumeScale = 1);
    // Stops the main clip and every one-shot, and cancels a delayed start.
    void Stop();

    // True while the main clip or any one-shot is playing (not while a delayed start is still waiting).
    bool IsPlaying() const { return main_.has_value() || !oneShots_.empty(); }
    // True while a delayed start waits.
    bool IsScheduled() const { return delay_ >= 0; }
    // Seconds into the main clip (at pitch 1), or 0 when it is not playing.
    double PlaybackTime() const { return main_ ? main_->position : 0.0; }
    // The gain the main clip was last sent out with: volume, mixer group and distance falloff together.
    float CurrentGain() const { return lastGain_; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    static void Describe(Describer<SoundSource>& d);

private:
    friend class AudioSystem;
    struct Voice {
        std::shared_ptr<const SoundClip> clip;
        double position = 0;  // seconds into the clip at pitch 1
        float volumeScale = 1;
        unsigned hardware = 0;  // the device's voice, 0 while it has none
    };

    bool Attach();
    void Detach();
    void Release(Voice& v);
    float EffectivePitch() const;
    // Called by the audio system every frame: send the state out, then move the clock on.
    void Apply(const ListenerPose& listener);
    void Advance(double dt);
    void PlayOneShotByName(std::string clipName) { PlayOneShot(clipName); }

    AudioSystem* system_ = nullptr;
    std::optional<Voice> main_;
    std::vector<Voice> oneShots_;
    double delay_ = -1;  // seconds left before a delayed start; negative when none waits
    float lastGain_ = 0;
};

}  // namespace engine::audio
