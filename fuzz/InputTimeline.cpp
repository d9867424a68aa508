// The bytes as an --input timeline file.
#include "engine/input/InputTimeline.h"

#include <cmath>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<engine::ContentError> errors;
    auto timeline = engine::input::ParseTimelineText(fuzz::Text(data, size), "fuzz-input.json", errors);
    if (!timeline) {
        // A refusal has to explain itself: at least one error, each with the given file name and a
        // message.
        if (errors.empty()) fuzz::Broken("a timeline was refused without an error");
        for (auto& e : errors)
            if (e.file != "fuzz-input.json" || e.message.empty())
                fuzz::Broken("an error naming no file: " + e.Text());
        return 0;
    }
    if (!errors.empty()) fuzz::Broken("a timeline was accepted with errors");
    double last = 0;
    for (auto& entry : timeline->entries) {
        // NaN compares false with everything, so the order test alone would let it through.
        // Starting from 0 also rules out negative times; equal times pass, as in 0, 0.5, 0.5.
        if (!std::isfinite(entry.time) || entry.time < last)
            fuzz::Broken("timeline times out of order or not finite");
        last = entry.time;
    }
    return 0;
}
