/*
 * Plays named keyframe clips on the object that owns the component. PlayClip chooses a clip and
 * shows its starting pose at once; from then on OnFrame passes the frame time to Advance, which
 * moves the clock, samples the clip and writes the local pose. playing_ points into the clips
 * vector and is null when nothing plays, so Advance finds it anew from playingName_ before use.
 */
#include "engine/render/KeyframeAnimation.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine::render {

const AnimationClip* KeyframeAnimation::FindClip(const std::string& name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool KeyframeAnimation::PlayClip(const std::string& name) {
    const AnimationClip* clip = FindClip(name);
    if (!clip) {
        log::Warning("object \"" + Object().Name() + "\" has no animation clip \"" + name + "\"");
        return false;
    }
    playing_ = clip;
    playingName_ = name;
    time_ = 0;
    Apply(*clip, 0);
    return true;
}

void KeyframeAnimation::Rewind() {
    std::string name = playing_ ? playingName_ : defaultClip;
    if (!name.empty()) PlayClip(name);
}

const std::string& KeyframeAnimation::CurrentClip() const {
    // Gives the returned reference something lasting to refer to when nothing plays.
    static const std::string none;
    return playing_ ? playingName_ : none;
}

void KeyframeAnimation::OnEnabled() {
    if (!defaultClip.empty() && !playing_) PlayClip(defaultClip);
}

Keyframe KeyframeAnimation::Sample(const AnimationClip& clip, float t) {
    if (clip.keys.empty()) return {};
    float len = clip.Length();
    // The second fmod brings negative times into range too: with a length of 2, -0.5 becomes 1.5.
    if (clip.loop && len > 0) t = std::fmod(std::fmod(t, len) + len, len);
    if (t <= clip.keys.front().time) return clip.keys.front();
    for (size_t i = 1; i < clip.keys.size(); ++i) {
        const Keyframe& a = clip.keys[i - 1];
        const Keyframe& b = clip.keys[i];
        if (t < b.time) {
            // With keys at 1 and 3 seconds, t = 1.5 gives k = 0.25.
            float k = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1;
            Keyframe out;
            out.time = t;
            out.position = glm::mix(a.position, b.position, k);
            // Rotations blend along the shortest arc between the two keys.
            out.rotation = EulerFromQuat(Slerp(QuatFromEuler(a.rotation), QuatFromEuler(b.rotation), k));
            return out;
        }
    }
    return clip.keys.back();
}

void KeyframeAnimation::Apply(const AnimationClip& clip, float t) {
    Keyframe k = Sample(clip, t);
    if (clip.animatePosition) Object().SetLocalPosition(k.position);
    if (clip.animateRotation) Object().SetLocalEulerAngles(k.rotation);
}

void KeyframeAnimation::OnFrame() {
    Advance(Time().deltaTime);
}

void KeyframeAnimation::Advance(float dt) {
    if (!playing_) return;
    // The clip list may have been edited; look the clip up again rather than trusting the pointer.
    playing_ = FindClip(playingName_);
    if (!playing_) return;
    time_ += dt * speed;
    const AnimationClip& clip = *playing_;
    Apply(clip, time_);
    // Checked after Apply, so a clip that does not loop reaches its last key's pose before it
    // stops.
    if (!clip.loop && time_ >= clip.Length()) playing_ = nullptr;
}

}  // namespace engine::render
