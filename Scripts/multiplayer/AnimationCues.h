// Calls bound in scene data at set points of an animation player's states: the pump of a shotgun
// ejects the shell and makes it ready again, each shell of a reload goes in, the launcher's reload
// allows the next launch, the footsteps sound. A cue fires once each time its state plays past its
// time (in lengths of the state: 0 is the start, 1 the end), in a looping state once every round.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/EventBinding.h"

namespace engine::render {
class AnimationState;
}

namespace game {

struct AnimationCue {
    std::string state;
    float time = 1;
    std::vector<engine::ui::EventBinding> calls;
    static void Describe(engine::Describer<AnimationCue>& d) {
        d.Field("state", &AnimationCue::state)
            .Field("time", &AnimationCue::time)
            .Field("calls", &AnimationCue::calls);
    }
};

class AnimationCues : public engine::Component {
public:
    engine::Handle<engine::render::AnimationState> animator;  // this object's when not set
    std::vector<AnimationCue> cues;

    void OnCreated() override;
    // Runs after the frame's animation step.
    void OnAfterFrame() override;

    static void Describe(engine::Describer<AnimationCues>& d);

private:
    std::string state_;
    float last_ = -1;
};

}  // namespace game
