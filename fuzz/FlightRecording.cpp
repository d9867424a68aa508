// The bytes as a flight recording (--replay FILE, the REPLAY buttons).
#include <cmath>

#include "engine/core/Random.h"
#include "engine/input/FlightRecording.h"
#include "fuzz/FuzzSupport.h"

// Checks that parsing either refuses with errors that name the file or accepts with none, then
// tests what an accepted recording holds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<engine::ContentError> errors;
    auto recording = engine::input::ParseRecordingText(fuzz::Text(data, size), "fuzz-recording.json", errors);
    if (!recording) {
        if (errors.empty()) fuzz::Broken("a recording was refused without an error");
        for (auto& e : errors)
            if (e.file != "fuzz-recording.json" || e.message.empty())
                fuzz::Broken("an error naming no file: " + e.Text());
        return 0;
    }
    if (!errors.empty()) fuzz::Broken("a recording was accepted with errors");
    engine::Random probe;
    if (!probe.LoadState(recording->randomState)) fuzz::Broken("an accepted random state does not load");
    // The finite test is needed because NaN makes both comparisons false. Lengths of exactly 0 and
    // 1 second pass.
    for (auto& f : recording->frames)
        if (f.count == 0 || !std::isfinite(f.seconds) || f.seconds < 0 || f.seconds > 1)
            fuzz::Broken("an accepted frame run is empty or of no sensible length");
    // A take-off equal to the end is allowed.
    if (recording->takeOff > recording->end) fuzz::Broken("take-off after the end was accepted");
    // What is accepted writes out and reads back the same.
    std::vector<engine::ContentError> again;
    // Writes the accepted recording to JSON text and parses that again, with its own error list so
    // the first parse's errors stay apart. The two are then compared by frame count and number of
    // input entries.
    auto back =
        engine::input::ParseRecordingText(engine::input::RecordingJson(*recording).dump(), "again", again);
    if (!back) fuzz::Broken("a recording written back does not read: " + again.front().Text());
    if (back->FrameCount() != recording->FrameCount() ||
        back->input.entries.size() != recording->input.entries.size())
        fuzz::Broken("a recording written back reads differently");
    return 0;
}
