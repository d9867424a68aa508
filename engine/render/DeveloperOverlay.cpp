/*
 * Shows frame statistics in a Dear ImGui window over SDL and OpenGL. Init must succeed first;
 * until then events and draws are ignored. Each Draw records one frame time, then builds and
 * renders a whole ImGui frame.
 */
#include "engine/render/DeveloperOverlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/Window.h"

namespace engine::render {

// A failed Init has already undone its own steps, so only a ready overlay is torn down: backends
// first, then the ImGui context they use. The OpenGL context must still be current here.
DeveloperOverlay::~DeveloperOverlay() {
    if (!ready_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool DeveloperOverlay::Init(Window& window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing written next to the game
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window.Handle(), window.Context())) {
        ImGui::DestroyContext();
        return false;
    }
    // The GLSL version line must suit the context, ES or desktop. On failure the SDL backend
    // started above is shut down too.
    if (!ImGui_ImplOpenGL3_Init(Shader::Embedded() ? "#version 300 es" : "#version 330 core")) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    ready_ = true;
    return true;
}

void DeveloperOverlay::ProcessEvent(const SDL_Event& e) {
    if (ready_) ImGui_ImplSDL2_ProcessEvent(&e);
}

void DeveloperOverlay::Draw(const FrameStats& s, int objects, int qualityLevel) {
    if (!ready_) return;
    frameHistory_[historyAt_] = s.frameMilliseconds;
    // The history is a ring of 120 frames: after slot 119 comes slot 0.
    historyAt_ = (historyAt_ + 1) % 120;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.6f);
    ImGui::Begin("Developer", nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::Text("frame   %.2f ms (%.0f fps)", s.frameMilliseconds,
                s.frameMilliseconds > 0 ? 1000 / s.frameMilliseconds : 0);
    // `historyAt_` now points at the oldest sample, so the plot runs from oldest to newest.
    ImGui::PlotLines("##frames", frameHistory_, 120, historyAt_, nullptr, 0, 50, ImVec2(240, 40));
    ImGui::Text("render  %.2f ms", s.renderMilliseconds);
    ImGui::Text("physics %.2f ms", s.physicsMilliseconds);
    ImGui::Separator();
    ImGui::Text("draw calls %d", s.drawCalls);
    ImGui::Text("meshes %d  triangles %d", s.meshes, s.triangles);
    ImGui::Text("particles %d  decals %d", s.particles, s.decals);
    ImGui::Text("objects %d", objects);
    ImGui::Text("quality %d", qualityLevel);
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine::render
