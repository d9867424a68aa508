// How the window and renderer start.
#pragma once

#include <string>

namespace engine::render {

struct RenderOptions {
    std::string title = "Strikefeed";
    int width = 1280;  // window size in screen coordinates
    int height = 720;
    // The screen size reported when headless; the same default as engine/input's, so layouts, taps and
    // projections agree in headless runs.
    int headlessWidth = 1920;
    int headlessHeight = 1080;
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    int quality = 5;                // 0..5
    bool developerOverlay = false;  // shown at start; F3 toggles it
    bool gles = false;              // ask for an OpenGL ES 3.0 context instead of desktop 3.3 core
};

}  // namespace engine::render
