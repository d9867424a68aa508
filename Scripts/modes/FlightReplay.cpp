/*
 * Asks the runtime's flight recorder to replay the last flight; on failure the reason goes to the
 * log and onto the note label.
 */
#include "Scripts/modes/FlightReplay.h"

#include "engine/core/Log.h"
#include "engine/input/FlightRecorder.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/TextLabel.h"

namespace game {

void FlightReplay::Replay() {
    std::string error;
    auto* recorder = engine::input::FlightRecorder::Of(GetRuntime());
    // A missing recorder and a failed replay both end with a reason in `error`, reported by the
    // same code below.
    if (!recorder)
        error = "flights are not recorded in this run";
    else if (recorder->ReplayLastFlight(error))
        return;
    engine::log::Warning("replay: " + error);
    if (engine::ui::TextLabel* label = note.Get()) {
        // The sentence as a line of its own on screen.
        if (!error.empty() && error[0] >= 'a' && error[0] <= 'z')
            error[0] = static_cast<char>(error[0] - 'a' + 'A');
        // The log line above is already written, so only the label gets the capital and the full
        // stop.
        label->text = error + ".";
        label->Object().SetActive(true);
    }
}

void FlightReplay::Describe(engine::Describer<FlightReplay>& d) {
    d.Field("note", &FlightReplay::note);
    d.Method("Replay", &FlightReplay::Replay);
}

}  // namespace game
