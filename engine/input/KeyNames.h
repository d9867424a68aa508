// Keys are named as players see them on the keyboard: "W", "Space", "Left Shift", "Up", "Return",
// "Escape", "F3" (matched without regard to case). Names map to physical key positions, so WASD stays
// where it is on any keyboard layout.
#pragma once

#include <string>
#include <string_view>

namespace engine::input {

// The scancode of a key name, or 0 for a name no key has.
int KeyFromName(std::string_view name);
std::string KeyName(int scancode);
// How many scancodes there are (the size of a key state table).
int KeyCount();

}  // namespace engine::input
