// Shared set-up for the render tests.
#pragma once

#include "engine/scene/Runtime.h"

namespace rendertest {

inline engine::RuntimeOptions Headless(float frameTime = 0.02f) {
    engine::RuntimeOptions o;
    o.headless = true;
    o.headlessFrameTime = frameTime;
    return o;
}

}  // namespace rendertest
