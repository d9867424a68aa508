#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <chrono>

#include "engine/core/Log.h"
#include "engine/render/DeveloperOverlay.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Window.h"
#include "engine/render/detail/WindowEvents.h"

namespace engine::render {

namespace {
// Set only once both window and renderer are up, so events arriving without a live system are
// ignored.
RenderSystem* g_active = nullptr;
bool g_externalPump = false;

double Now() {
    using namespace std::chrono;
    // The steady clock never jumps when the system time is changed, so differences stay valid as
    // durations.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

namespace detail {
void HandleWindowEvent(const SDL_Event& event) {
    if (g_active) g_active->HandleEvent(event);
}
void SetExternalEventPump(bool pumpsElsewhere) {
    g_externalPump = pumpsElsewhere;
}
bool ExternalEventPump() {
    return g_externalPump;
}
}  // namespace detail

RenderSystem::RenderSystem(Runtime& runtime, const RenderOptions& options)
    : runtime_(runtime),
      options_(options),
      quality_(QualityLevel::Preset(options.quality)),
      overlayVisible_(options.developerOverlay) {
    if (runtime.Options().headless) return;
    window_ = std::make_unique<Window>();
    std::string error;
    Shader::SetEmbedded(options.gles);
    if (!window_->Open(options, &error)) {
        log::Error("no window, running without a picture: " + error);
        window_.reset();
        return;
    }
    renderer_ = std::make_unique<SceneRenderer>();
    if (!renderer_->Init(&error)) {
        log::Error("the renderer cannot start, running without a picture: " + error);
        // The renderer goes before the window whose context it used. Without a window, Headless()
        // reports true and ScreenSize() falls back to the headless options.
        renderer_.reset();
        window_.reset();
        return;
    }
    overlay_ = std::make_unique<DeveloperOverlay>();
    // The overlay is optional: if it cannot start, rendering continues without it.
    if (!overlay_->Init(*window_)) overlay_.reset();
    g_active = this;
}

RenderSystem::~RenderSystem() {
    // A system created later may have taken over the pointer, so only its current owner clears it.
    if (g_active == this) g_active = nullptr;
    overlay_.reset();
    renderer_.reset();  // GL objects go while the context still exists
    window_.reset();
}

RenderSystem* RenderSystem::Active() {
    return g_active;
}

Vec2 RenderSystem::ScreenSize() const {
    if (window_) return window_->DrawableSize();
    return {static_cast<float>(options_.headlessWidth), static_cast<float>(options_.headlessHeight)};
}

void RenderSystem::SetQualityLevel(int level) {
    quality_ = QualityLevel::Preset(level);
}

void RenderSystem::RequestScreenshot(const std::string& path) {
    if (!window_) {
        log::Warning("no screenshot " + path + ": nothing is rendered without a window");
        return;
    }
    // Holds one path; a second request before the next frame replaces the first.
    screenshotPath_ = path;
}

int RenderSystem::AddScreenLayer(ScreenLayer layer) {
    // Exactly one of the two callbacks is filled, which is how Render tells the kinds apart. Both
    // kinds share one rising id counter, so a removed id is not handed out again.
    layers_.push_back({nextLayerId_, std::move(layer), nullptr});
    return nextLayerId_++;
}

int RenderSystem::AddWorldLayer(WorldLayer layer) {
    layers_.push_back({nextLayerId_, nullptr, std::move(layer)});
    return nextLayerId_++;
}

void RenderSystem::RemoveLayer(int id) {
    std::erase_if(layers_, [id](const Layer& l) { return l.id == id; });
}

void RenderSystem::HandleEvent(const SDL_Event& e) {
    if (overlay_ && overlayVisible_) overlay_->ProcessEvent(e);
    switch (e.type) {
        case SDL_QUIT:
            runtime_.RequestQuit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) runtime_.RequestQuit();
            // Resizes need nothing here: the drawable size is read every frame.
            break;
        default:
            break;
    }
}

void RenderSystem::SampleInput() {
    if (!window_) return;
    // SDL has a single event queue, so polling here while another pump runs would take events away
    // from it.
    if (!detail::ExternalEventPump()) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            HandleEvent(e);
    }
    // F11 and F3 are read from SDL's key state, which whoever pumps keeps current, so they work whether
    // or not the input system forwards key events here.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    bool f11 = keys[SDL_SCANCODE_F11] != 0, f3 = keys[SDL_SCANCODE_F3] != 0;
    // Compares with the previous sample so that a held key toggles once per press, not on every
    // frame.
    if (f11 && !f11Held_) window_->ToggleFullscreen();
    if (f3 && !f3Held_) overlayVisible_ = !overlayVisible_;
    f11Held_ = f11;
    f3Held_ = f3;
}

void RenderSystem::Render() {
    if (!window_ || !renderer_) return;
    double start = Now();
    if (lastFrameSeconds_ >= 0)
        stats_.frameMilliseconds = static_cast<float>((start - lastFrameSeconds_) * 1000);
    lastFrameSeconds_ = start;
    stats_.physicsMilliseconds = runtime_.time.physicsMilliseconds;

    FrameInput in;
    in.scene = &runtime_.GetScene();
    in.screen = ScreenSize();
    in.quality = quality_;
    in.time = runtime_.time.time;
    in.contentDir = runtime_.Options().contentDir;
    // Without vsync the last frame goes on screen only during this one, once this frame's shadow map is
    // sent: the software rasteriser's threads finish the last frame while this frame's update runs and
    // its shadow casters are sent, and draw the shadow map while the swap waits, instead of this frame
    // waiting for the shadow map at its first lookup. With vsync the swap waits for the display anyway,
    // and deferring it would show every frame a refresh later.
    in.beforeWindow = [this] {
        if (presentPending_) window_->Swap();
        presentPending_ = false;
    };
    for (const Layer& l : layers_) {
        if (l.screen) in.screenLists.push_back(l.screen(in.screen));
        if (l.world) l.world(in.worldCanvases);
    }
    renderer_->Draw(in, stats_);
    if (overlay_ && overlayVisible_)
        overlay_->Draw(stats_, static_cast<int>(runtime_.GetScene().ObjectCount()), quality_.level);

    if (!screenshotPath_.empty() || captureNext_) {
        lastCapture_ = renderer_->ReadBack(in.screen);
        captureNext_ = false;
        if (!screenshotPath_.empty()) {
            std::string error;
            if (lastCapture_.SavePng(screenshotPath_, &error))
                log::Info("screenshot written to " + screenshotPath_);
            else
                log::Error("screenshot not written: " + error);
            screenshotPath_.clear();
        }
    }
    if (window_->Vsync()) {
        window_->Swap();
    } else {
        gl::glFlush();
        presentPending_ = true;
    }
    stats_.renderMilliseconds = static_cast<float>((Now() - start) * 1000);
}

}  // namespace engine::render
