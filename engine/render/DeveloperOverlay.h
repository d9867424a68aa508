// The developer overlay (Dear ImGui): frame and physics time, draw calls and object counts. F3 shows
// and hides it; the game's own UI never uses it.
#pragma once

union SDL_Event;

namespace engine::render {

class Window;
struct FrameStats;

class DeveloperOverlay {
public:
    DeveloperOverlay() = default;
    ~DeveloperOverlay();
    DeveloperOverlay(const DeveloperOverlay&) = delete;
    DeveloperOverlay& operator=(const DeveloperOverlay&) = delete;

    bool Init(Window& window);
    void ProcessEvent(const SDL_Event& e);
    void Draw(const FrameStats& stats, int objects, int qualityLevel);

private:
    bool ready_ = false;
    float frameHistory_[120] = {};
    int historyAt_ = 0;
};

}  // namespace engine::render
