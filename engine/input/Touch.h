// One finger on the screen as the input system reports it for the current frame.
#pragma once

#include "engine/core/Math.h"

namespace engine::input {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    long long id = 0;  // stable while the finger stays down
    Vec2 position{0};  // pixels, origin bottom left, y up
    Vec2 delta{0};     // movement since the previous frame, pixels
    TouchPhase phase = TouchPhase::Began;
    Vec2 startPosition{0};
};

// The id of the touch that the left mouse button stands for on desktop.
constexpr long long kMouseTouchId = -1;

}  // namespace engine::input
