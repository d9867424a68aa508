// Named images the widgets can show. The UI makes a few shapes itself ("Circle", "Ring") so the HUD and
// the sticks need no recorded assets; the game or renderer may add its own.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/ui/DrawList.h"

namespace engine::ui {

class SpriteLibrary {
public:
    explicit SpriteLibrary(uint32_t* nextTextureId);

    // The named sprite, or null for "" and unknown names (the image then draws in plain colour).
    const DrawTexture* Get(const std::string& name) const;
    // Adds or replaces a sprite from RGBA8 pixels, row 0 at the top.
    const DrawTexture* Add(const std::string& name, int width, int height, std::vector<uint8_t> pixels);

private:
    uint32_t* nextTextureId_;
    std::map<std::string, std::unique_ptr<DrawTexture>> sprites_;
};

}  // namespace engine::ui
