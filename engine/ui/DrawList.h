// What the widgets hand to the renderer each frame: textured, vertex-coloured triangles in screen pixels
// (origin top left, y down), in draw order, grouped by texture and clip rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine::ui {

struct DrawVertex {
    Vec2 position;  // screen pixels
    Vec2 uv;        // texture coordinates (any value for the white texture)
    Vec4 color;     // straight (not premultiplied) RGBA, 0..1
};

// A texture the UI owns (font atlases, generated sprites). The renderer uploads it when `version`
// changes. Pixels are RGBA8, row 0 at the top.
struct DrawTexture {
    uint32_t id = 0;  // 0 is reserved for plain white
    int width = 0, height = 0;
    uint64_t version = 0;
    std::vector<uint8_t> pixels;
    // Where the texture reads opaque white, so plain-colour shapes can share its draws; negative: nowhere.
    Vec2 whiteUv{-1};
};

struct DrawCommand {
    uint32_t textureId = 0;       // 0: plain white
    Vec4 clip{0, 0, 1e9f, 1e9f};  // x, y, width, height in pixels
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct DrawList {
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand> commands;
    std::vector<const DrawTexture*> textures;  // every texture a command names
    // Screen-space post effects and world-space canvases are drawn by the renderer separately.
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
        textures.clear();
    }
};

}  // namespace engine::ui
