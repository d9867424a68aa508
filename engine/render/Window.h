// The game's window and its OpenGL context (SDL2): resizable, high-DPI aware, vsync, F11 toggles
// fullscreen. Not created at all in headless runs.
//
// Events (agreed with engine/input): engine/input pumps SDL's event queue and hands window events to
// engine::render::detail::HandleWindowEvent (engine/render/detail/WindowEvents.h), which handles the
// close button (runtime.RequestQuit()); the app wires the two with detail::ConnectInput(input, render).
// Until then the render system pumps the queue itself once per frame. F11 (fullscreen) and F3 (developer
// overlay) are read from SDL's key state, so they work whoever pumps.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/render/RenderOptions.h"

struct SDL_Window;

namespace engine::render {

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and a GL context and loads GL; false with a sentence in `error` otherwise.
    bool Open(const RenderOptions& options, std::string* error);
    void Close();
    bool IsOpen() const { return window_ != nullptr; }

    // Drawable size in pixels (differs from the window size on high-DPI screens).
    Vec2 DrawableSize() const;
    void SetFullscreen(bool on);
    bool Fullscreen() const { return fullscreen_; }
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    void SetVsync(bool on);
    bool Vsync() const { return vsync_; }
    void Swap();

    SDL_Window* Handle() const { return window_; }
    void* Context() const { return context_; }

private:
    bool vsync_ = false;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
};

}  // namespace engine::render
