/*
 * Keeps named RGBA textures and paints two anti-aliased white shapes at construction. Built-in and
 * added sprites alike go through Add, which owns the texture, draws its id from the shared counter
 * and looks for an opaque white spot that plain shapes can sample.
 */
#include "engine/ui/SpriteLibrary.h"

#include <cmath>

namespace engine::ui {

namespace {
// White with an anti-aliased alpha shape: coverage(distance from the centre in texels).
template <class F>
std::vector<uint8_t> Shape(int n, F coverage) {
    std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 255);
    float c = (n - 1) * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float d = std::hypot(x - c, y - c);
            // Only alpha varies. For the 128 texel circle r is 63, so a distance of 62.5 or less
            // gives 255, 63 gives 128 and 63.5 or more gives 0.
            px[(static_cast<size_t>(y) * n + x) * 4 + 3] =
                static_cast<uint8_t>(std::lround(255.0f * Clamp01(coverage(d))));
        }
    return px;
}
}  // namespace

SpriteLibrary::SpriteLibrary(uint32_t* nextTextureId) : nextTextureId_(nextTextureId) {
    constexpr int n = 128;
    const float r = n * 0.5f - 1.0f;
    Add("Circle", n, n, Shape(n, [r](float d) { return r - d + 0.5f; }));
    // The smaller of the outer and inner edge coverage leaves a band between distances 57 and 63.
    Add("Ring", n, n, Shape(n, [r](float d) { return std::min(r - d + 0.5f, d - (r - 6.0f) + 0.5f); }));
}

const DrawTexture* SpriteLibrary::Get(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second.get();
}

const DrawTexture* SpriteLibrary::Add(const std::string& name, int width, int height,
                                      std::vector<uint8_t> pixels) {
    // Replacing a sprite keeps its DrawTexture and id, so pointers from Get stay valid; the raised
    // version marks the new pixels.
    auto& slot = sprites_[name];
    if (!slot) {
        slot = std::make_unique<DrawTexture>();
        slot->id = (*nextTextureId_)++;
    }
    slot->width = width;
    slot->height = height;
    slot->pixels = std::move(pixels);
    ++slot->version;
    // The first corner whose four texels are all opaque white, for plain shapes to share the sprite's draws.
    slot->whiteUv = Vec2(-1);
    auto white = [&](int x, int y) {
        const uint8_t* p = &slot->pixels[(static_cast<size_t>(y) * width + x) * 4];
        return p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
    };
    if (slot->pixels.size() >= static_cast<size_t>(width) * height * 4)
        for (int y = 0; y + 1 < height && slot->whiteUv.x < 0; ++y)
            for (int x = 0; x + 1 < width; ++x)
                if (white(x, y) && white(x + 1, y) && white(x, y + 1) && white(x + 1, y + 1)) {
                    slot->whiteUv =
                        Vec2(static_cast<float>(x + 1) / width, static_cast<float>(y + 1) / height);
                    // Leaves the row only; the outer loop then stops because whiteUv.x is no
                    // longer negative.
                    break;
                }
    return slot.get();
}

}  // namespace engine::ui
