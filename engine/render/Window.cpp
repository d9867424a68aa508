/*
 * Creates an SDL window with an OpenGL context and gives both up again if any step fails. Open
 * depends on its order: attributes, window, context, function loading, then the check of what the
 * driver gave. The destructor and the failure paths share Close, so it copes with a half-opened
 * window. While no window is open, the other methods do nothing or give a zero size.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace engine::render {

Window::~Window() {
    Close();
}

bool Window::Open(const RenderOptions& options, std::string* error) {
    // The SDL error text is read before Close, whose own SDL calls could replace it.
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        Close();
        return false;
    };
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail("cannot start video");
    // SDL applies these attributes when the window and context are created, so they must be set
    // before both.
    if (options.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (!window_) return fail("cannot open the window");
    fullscreen_ = options.fullscreen;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_)
        return fail(options.gles ? "cannot create an OpenGL ES 3.0 context"
                                 : "cannot create an OpenGL 3.3 context");
    // Loading needs a current context, which SDL_GL_CreateContext has just made. From here on SDL
    // has no error to report, so the failures write their own text instead of using fail.
    const char* missing = nullptr;
    if (!gl::Load(&missing)) {
        if (error) *error = std::string("the OpenGL driver lacks ") + (missing ? missing : "a function");
        Close();
        return false;
    }
    // A driver may hand out another kind of context than the one asked for; the shaders are written for
    // the one asked for.
    std::string version = reinterpret_cast<const char*>(gl::glGetString(GL_VERSION));
    // Only the start of the text counts: "OpenGL ES 3.2" is ES, "3.3.0" is desktop.
    if (options.gles != (version.rfind("OpenGL ES", 0) == 0)) {
        if (error)
            *error = std::string(options.gles ? "asked for OpenGL ES 3.0" : "asked for desktop OpenGL 3.3") +
                     ", the driver gave " + version;
        Close();
        return false;
    }
    SetVsync(options.vsync);
    log::Info(std::string("OpenGL ") + reinterpret_cast<const char*>(gl::glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(gl::glGetString(GL_RENDERER)));
    return true;
}

// The context goes before its window, and clearing both pointers makes a second call harmless.
void Window::Close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

Vec2 Window::DrawableSize() const {
    if (!window_) return {0, 0};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::SetFullscreen(bool on) {
    if (!window_) return;
    // The flag follows only a change SDL accepted, so ToggleFullscreen starts from the real state.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

void Window::SetVsync(bool on) {
    if (!window_) return;
    // Keeps what was asked for, whether or not the driver accepts the interval.
    vsync_ = on;
    // Adaptive vsync first where the driver has it; plain vsync otherwise.
    if (on) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
}

void Window::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace engine::render
