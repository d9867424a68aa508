// The texture pages every font's glyphs are packed into, shared by all typefaces and sizes so that a
// screen of text in many sizes still names one texture. Each page opens with a small opaque white block
// (DrawTexture::whiteUv), so plain-colour shapes can be drawn from the same page in the same batch.
#pragma once

#include <memory>
#include <vector>

#include "engine/ui/DrawList.h"

namespace engine::ui {

class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;  // texels per side

    // `nextTextureId` is shared by every texture the UI makes.
    explicit GlyphAtlas(uint32_t* nextTextureId) : nextTextureId_(nextTextureId) {}

    // Finds room for a w x h bitmap; false when it can never fit a page. `x`, `y` are its top left texel.
    bool Pack(int w, int h, int& x, int& y, DrawTexture*& page);

private:
    void NewPage();

    uint32_t* nextTextureId_;
    std::vector<std::unique_ptr<DrawTexture>> pages_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace engine::ui
