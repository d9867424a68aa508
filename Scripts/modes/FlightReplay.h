// The REPLAY FLIGHT button of the debrief and of the observation view: plays the newest flight
// recording. When nothing can play (no flight recorded yet, or the recording no longer matches the
// game's content) the note under the button says why and the game stays where it is.
#pragma once

#include "engine/scene/Component.h"

namespace engine::ui {
class TextLabel;
}

namespace game {

class FlightReplay : public engine::Component {
public:
    engine::Handle<engine::ui::TextLabel> note;  // hidden until something cannot play

    void Replay();

    static void Describe(engine::Describer<FlightReplay>& d);
};

}  // namespace game
