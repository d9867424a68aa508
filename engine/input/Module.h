// The input module: keyboard, mouse, touches, game controllers and scripted input timelines.
#pragma once

#include "engine/input/InputSystem.h"
#include "engine/input/KeyNames.h"

namespace engine {
class TypeRegistry;
class Runtime;
}  // namespace engine

namespace engine::input {

// The input module has no components of its own (the on-screen joystick is a widget in engine/ui).
void RegisterInputComponents(engine::TypeRegistry& types);
// Adds the input system to the runtime, or returns the one already there. Install it before the UI, so
// widgets see this frame's input.
InputSystem& InstallInput(engine::Runtime& runtime, const InputSettings& settings = {});

}  // namespace engine::input
