// The bytes as a device's stored set-up text. Decoding must refuse or accept without a fault; a set-up it
// accepts must read every channel in [-1, 1] whatever the axes say, and come back the same from its own
// stored text.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/DeviceSetup.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SharedRuntime(false);  // quiet log
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto setup = engine::input::DecodeSetup(text, error);
    if (!setup) {
        if (error.empty()) fuzz::Broken("a refused set-up gave no reason");
        return 0;
    }
    for (float v : {-1.0f, -0.5f, 0.0f, 0.3f, 1.0f}) {
        const std::vector<float> raw(engine::input::DeviceSetup::kMaxAxes, v);
        for (float c : engine::input::ReadChannels(*setup, raw))
            if (!(c >= -1 && c <= 1)) fuzz::Broken("a channel read outside -1..1");
    }
    const std::string stored = engine::input::EncodeSetup(*setup);
    auto back = engine::input::DecodeSetup(stored, error);
    if (!back) fuzz::Broken("a set-up's own stored text was refused: " + error);
    if (engine::input::EncodeSetup(*back) != stored)
        fuzz::Broken("a set-up changed on its way through the store");
    return 0;
}
