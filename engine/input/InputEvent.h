// One raw input event, in the form the input system applies it: from SDL, from a scripted timeline or
// from a test. Screen positions are pixels with the origin at the bottom left and y up.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace engine::input {

enum class InputEventKind {
    KeyDown,
    KeyUp,
    MouseMove,        // position (absolute) and delta (relative motion, also reported with a locked cursor)
    MouseButtonDown,  // button: 0 left, 1 right, 2 middle
    MouseButtonUp,
    MouseWheel,  // delta: scroll steps (x right, y away from the player)
    TouchDown,   // id, position
    TouchMove,
    TouchUp,
    TouchCancel,
    Tap,                   // a finger down at `position` this frame and up the next
    TapWidget,             // the same at the centre of the widget at object path `text`
    ControllerStick,       // stick 0 (left) or 1 (right) of the game controller: value in [-1, 1]^2
    ControllerButtonDown,  // text: the controller button name ("a", "start", ...)
    ControllerButtonUp,
    ScriptedJoystick,  // an on-screen joystick at object path `text` reads `value` until released
    ReleaseJoystick,   // ends a ScriptedJoystick
    Text,              // typed text (UTF-8)
    ScreenSize,        // value: width and height in pixels
    Quit,
};

struct InputEvent {
    InputEventKind kind = InputEventKind::KeyDown;
    int key = 0;       // SDL scancode for key events
    int button = 0;    // mouse button
    long long id = 0;  // touch (finger) id
    int stick = 0;
    Vec2 position{0};
    bool hasPosition = false;  // mouse buttons: where the press happened (else at the pointer)
    Vec2 delta{0};
    Vec2 value{0};
    std::string text;
};

}  // namespace engine::input
