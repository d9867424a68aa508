#include "Scripts/multiplayer/AnimationCues.h"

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
    for (const AnimationCue& cue : cues_now)
        if (cue.state == state && before < cue.time && cue.time <= now) engine::ui::InvokeBindings(cue.calls);
}

}  // namespace game
