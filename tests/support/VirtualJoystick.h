// SDL's virtual joystick, seen by an input system the way a USB transmitter (a plain joystick) or a gamepad
// (a game controller with SDL's standard axes: left x, left y, right x, right y, the two triggers) is: its
// connection and axis motion arrive as real SDL events, which this hands to InputSystem::HandleSdlEvent (a
// headless runtime never pumps SDL itself).
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/input/InputSystem.h"

namespace game_test {

class VirtualJoystick {
public:
    VirtualJoystick(engine::input::InputSystem& input, std::string name, int axes, bool gamepad = false)
        : input_(input),
          name_(std::move(name)),
          subsystems_(gamepad ? SDL_INIT_GAMECONTROLLER : SDL_INIT_JOYSTICK) {
        if (SDL_InitSubSystem(subsystems_) != 0) {
            ADD_FAILURE() << "no SDL joystick support: " << SDL_GetError();
            return;
        }
        sdl_ = true;
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = gamepad ? 15 : 2;
        desc.name = name_.c_str();
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ < 0) {
            ADD_FAILURE() << "the virtual joystick could not be attached: " << SDL_GetError();
            return;
        }
        joystick_ = SDL_JoystickOpen(index_);
        if (!joystick_) ADD_FAILURE() << "the virtual joystick could not be opened: " << SDL_GetError();
    }
    ~VirtualJoystick() {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        if (sdl_) SDL_QuitSubSystem(subsystems_);
    }
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    // Waits, with a deadline, for the input system to open the device.
    bool Connect() {
        return joystick_ && PumpUntil([&] {
                   for (const auto& d : input_.Devices())
                       if (d.name == name_) return true;
                   return false;
               });
    }
    // Moves raw axes (SDL units, -32768..32767) and hands the events over at once.
    void Move(std::initializer_list<std::pair<int, Sint16>> axes) {
        if (!joystick_) return;
        for (auto [axis, value] : axes)
            SDL_JoystickSetVirtualAxis(joystick_, axis, value);
        SDL_JoystickUpdate();
        PumpUntil([] { return false; }, std::chrono::milliseconds(0));
    }
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds deadline = std::chrono::milliseconds(2000)) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            SDL_Event e;
            while (SDL_PollEvent(&e))
                input_.HandleSdlEvent(e);
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            SDL_Delay(1);
        }
    }
    const std::string& Name() const { return name_; }

private:
    engine::input::InputSystem& input_;
    std::string name_;
    Uint32 subsystems_;
    bool sdl_ = false;
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace game_test
