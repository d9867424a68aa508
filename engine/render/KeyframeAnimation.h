// Simple animations: named clips of position and rotation keyframes (in the parent's frame) played on
// the object itself. Used for UI flourishes, the camera's hit shake, doors and turrets in the menu.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine::render {

struct Keyframe {
    float time = 0;  // seconds
    Vec3 position{0};
    Vec3 rotation{0};  // Euler degrees
    static void Describe(Describer<Keyframe>& d) {
        d.Field("time", &Keyframe::time)
            .Field("position", &Keyframe::position)
            .Field("rotation", &Keyframe::rotation);
    }
};

struct AnimationClip {
    std::string name;
    std::vector<Keyframe> keys;  // in time order
    bool loop = false;
    bool animatePosition = true;
    bool animateRotation = true;
    float Length() const { return keys.empty() ? 0 : keys.back().time; }
    static void Describe(Describer<AnimationClip>& d) {
        d.Field("name", &AnimationClip::name)
            .Field("keys", &AnimationClip::keys)
            .Field("loop", &AnimationClip::loop)
            .Field("animatePosition", &AnimationClip::animatePosition)
            .Field("animateRotation", &AnimationClip::animateRotation);
    }
};

class KeyframeAnimation : public Component {
public:
    std::vector<AnimationClip> clips;
    std::string defaultClip;  // played when the component starts; empty: none
    float speed = 1;

    // Plays a clip from its start; false (and a warning) when there is no clip of that name.
    bool PlayClip(const std::string& name);
    void Play(std::string name) { PlayClip(name); }
    void Stop() { playing_ = nullptr; }
    // Restarts the clip playing now, or the default one.
    void Rewind();
    bool IsPlaying() const { return playing_ != nullptr; }
    bool IsPlaying(const std::string& name) const { return playing_ && playing_->name == name; }
    const std::string& CurrentClip() const;
    float ClipTime() const { return time_; }
    const AnimationClip* FindClip(const std::string& name) const;

    // Pose of a clip at time t (clamped, or wrapped when looping).
    static Keyframe Sample(const AnimationClip& clip, float t);
    void Advance(float dt);

    void OnEnabled() override;
    void OnFrame() override;

    static void Describe(Describer<KeyframeAnimation>& d) {
        d.Field("clips", &KeyframeAnimation::clips)
            .Field("defaultClip", &KeyframeAnimation::defaultClip)
            .Field("speed", &KeyframeAnimation::speed);
        d.Method("Play", &KeyframeAnimation::Play)
            .Method("Stop", &KeyframeAnimation::Stop)
            .Method("Rewind", &KeyframeAnimation::Rewind);
    }

private:
    void Apply(const AnimationClip& clip, float t);
    const AnimationClip* playing_ = nullptr;
    std::string playingName_;
    float time_ = 0;
};

}  // namespace engine::render
