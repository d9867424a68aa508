// Draws the scene every frame: sky, lit and shadowed meshes, decals, particles, post effects (the
// analog glitch), then the UI's draw lists and the developer overlay on top. In headless runs it opens
// nothing and draws nothing, but still answers questions about the screen and the quality level.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/QualityLevel.h"
#include "engine/render/RenderOptions.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/DrawList.h"

union SDL_Event;

namespace engine::render {

class Window;
class SceneRenderer;
class DeveloperOverlay;

// A world-space canvas: its draw list in canvas pixels (x right, y down) and the matrix that takes
// canvas pixels to world metres.
struct WorldCanvas {
    const ui::DrawList* list = nullptr;
    Mat4 world{1};
};

struct FrameStats {
    int drawCalls = 0;
    int meshes = 0;
    int triangles = 0;
    int particles = 0;
    int decals = 0;
    float frameMilliseconds = 0;    // wall time between the last two rendered frames
    float renderMilliseconds = 0;   // CPU time spent in Render
    float physicsMilliseconds = 0;  // this frame's physics steps, as the runtime timed them
};

class RenderSystem : public System {
public:
    RenderSystem(Runtime& runtime, const RenderOptions& options);
    ~RenderSystem() override;

    bool Headless() const { return !window_; }
    Window* GetWindow() const { return window_.get(); }
    // Drawable size in pixels; the options' size when headless.
    Vec2 ScreenSize() const;

    const QualityLevel& Quality() const { return quality_; }
    // Switches presets at run time (0..5, clamped).
    void SetQualityLevel(int level);
    int QualityLevelIndex() const { return quality_.level; }

    // Writes a PNG of the next rendered frame. Headless runs render nothing; the request is dropped with
    // a warning.
    void RequestScreenshot(const std::string& path);
    bool ScreenshotPending() const { return !screenshotPath_.empty() || captureNext_; }
    // Keeps the next rendered frame in memory (tests); LastCapture() returns it.
    void CaptureNextFrame() { captureNext_ = true; }
    const Image& LastCapture() const { return lastCapture_; }

    // UI hooks. A screen layer returns its draw list for this frame (screen pixels), drawn after the
    // post effects in the order the layers were added. A world layer fills the canvases to draw inside
    // the 3D scene (depth-tested, before the post effects). Both return an id for RemoveLayer.
    using ScreenLayer = std::function<const ui::DrawList*(Vec2 screenSize)>;
    using WorldLayer = std::function<void(std::vector<WorldCanvas>& out)>;
    int AddScreenLayer(ScreenLayer layer);
    int AddWorldLayer(WorldLayer layer);
    void RemoveLayer(int id);

    const FrameStats& Stats() const { return stats_; }
    void SetOverlayVisible(bool visible) { overlayVisible_ = visible; }
    bool OverlayVisible() const { return overlayVisible_; }

    // The window's share of SDL events (see Window.h).
    void HandleEvent(const SDL_Event& event);
    // The live render system with a window, for the event hook.
    static RenderSystem* Active();

    void SampleInput() override;
    void Render() override;

private:
    friend class SceneRenderer;
    Runtime& runtime_;
    RenderOptions options_;
    QualityLevel quality_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<SceneRenderer> renderer_;
    std::unique_ptr<DeveloperOverlay> overlay_;
    std::string screenshotPath_;
    bool captureNext_ = false;
    Image lastCapture_;
    struct Layer {
        int id;
        ScreenLayer screen;
        WorldLayer world;
    };
    std::vector<Layer> layers_;
    int nextLayerId_ = 1;
    FrameStats stats_;
    bool overlayVisible_ = false;
    double lastFrameSeconds_ = -1;
    bool presentPending_ = false;  // the last frame is drawn and flushed, not yet shown
    bool f11Held_ = false, f3Held_ = false;
};

}  // namespace engine::render
