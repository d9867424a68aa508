#include "Scripts/multiplayer/AnimationCues.h"

#include <cmath>

#include "engine/render/AnimationState.h"
#include "engine/scene/SceneObject.h"

namespace game {

void AnimationCues::Describe(engine::Describer<AnimationCues>& d) {
    d.Field("animator", &AnimationCues::animator).Field("cues", &AnimationCues::cues);
}

void AnimationCues::OnCreated() {
    if (!animator) animator = engine::HandleTo(Get<engine::render::AnimationState>());
}

void AnimationCues::OnAfterFrame() {
    engine::render::AnimationState* anim = animator.Get();
    if (!anim) return;
    const std::string& state = anim->CurrentState();
    const float now = anim->NormalizedTime();
    // A state entered afresh (another state, or the same one played again from its start).
    if (state != state_ || now < last_) {
        state_ = state;
        last_ = -1;
    }
    const float before = last_;
    last_ = now;
    // Copied: a call may play another state on this player.
    const std::vector<AnimationCue> cues_now = cues;
    // A looping state's time runs on past 1: a cue fires at its time in every round (once a frame at most),
    // when the latest round's time for it has come and had not yet come last frame.
    for (const AnimationCue& cue : cues_now) {
        if (cue.state != state) continue;
        const float round = std::floor(now - cue.time);
        if (round >= 0 && cue.time + round > before) engine::ui::InvokeBindings(cue.calls);
    }
}

}  // namespace game
