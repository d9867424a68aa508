/*
 * Turns a code point at a pixel size into a glyph with metrics and a place in the shared atlas.
 * Each size gets a cache entry on first use; GetGlyph fills it by rendering with FreeType, and
 * later requests return the stored glyph. All sizes share one face, which holds a single current
 * size, so code that depends on that size calls Select first.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace engine::ui {

struct Font::Size {
    FontMetrics metrics;
    std::map<char32_t, Glyph> glyphs;
};

Font::Font(std::string name, FT_Face face, GlyphAtlas* atlas)
    : name_(std::move(name)), face_(face), atlas_(atlas) {}

Font::~Font() {
    if (face_) FT_Done_Face(face_);
}

bool Font::Select(int pixelSize) {
    if (selected_ == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    selected_ = pixelSize;
    return true;
}

Font::Size& Font::SizeFor(int pixelSize) {
    auto& slot = sizes_[pixelSize];
    // If the size cannot be selected, the entry stays with zero metrics and is not tried again.
    if (!slot) {
        slot = std::make_unique<Size>();
        if (Select(pixelSize)) {
            // FreeType reports 26.6 fixed point, 64 units to a pixel: 1184 becomes 18.5.
            slot->metrics.ascender = static_cast<float>(face_->size->metrics.ascender) / 64.0f;
            slot->metrics.descender = static_cast<float>(face_->size->metrics.descender) / 64.0f;
            slot->metrics.lineHeight = static_cast<float>(face_->size->metrics.height) / 64.0f;
        }
    }
    return *slot;
}

FontMetrics Font::Metrics(int pixelSize) {
    return SizeFor(std::max(1, pixelSize)).metrics;
}

const Glyph& Font::GetGlyph(int pixelSize, char32_t codepoint) {
    pixelSize = std::max(1, pixelSize);
    Size& s = SizeFor(pixelSize);
    auto it = s.glyphs.find(codepoint);
    if (it != s.glyphs.end()) return it->second;
    Glyph g;
    // Needed even after SizeFor, which returns an existing entry without touching the face;
    // another size may be current.
    if (Select(pixelSize)) {
        FT_UInt index = FT_Get_Char_Index(face_, codepoint);
        // Index 0 means the font lacks the character, so a question mark stands in.
        if (index == 0 && codepoint != U'?') index = FT_Get_Char_Index(face_, U'?');
        if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER) == 0) {
            FT_GlyphSlot slot = face_->glyph;
            g.advance = static_cast<float>(slot->advance.x) / 64.0f;
            int w = static_cast<int>(slot->bitmap.width), h = static_cast<int>(slot->bitmap.rows);
            g.offset = Vec2(static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top));
            g.size = Vec2(w, h);
            int x = 0, y = 0;
            DrawTexture* page = nullptr;
            // A space has no bitmap and skips this, keeping its advance and a null page; a failed
            // Pack ends the same way.
            if (w > 0 && h > 0 && atlas_->Pack(w, h, x, y, page)) {
                for (int row = 0; row < h; ++row)
                    for (int col = 0; col < w; ++col) {
                        uint8_t a = slot->bitmap.buffer[row * slot->bitmap.pitch + col];
                        // Writes only the alpha byte: on a page 512 wide, the pixel at x 10, y 2
                        // is byte (2 * 512 + 10) * 4 + 3 = 4139.
                        page->pixels[(static_cast<size_t>(y + row) * page->width + (x + col)) * 4 + 3] = a;
                    }
                ++page->version;
                g.page = page;
                const float size = static_cast<float>(page->width);
                g.uvMin = Vec2(static_cast<float>(x) / size, static_cast<float>(y) / size);
                g.uvMax = Vec2(static_cast<float>(x + w) / size, static_cast<float>(y + h) / size);
            }
        }
    }
    // Failed glyphs are cached too. Map nodes do not move, so returned references survive later
    // insertions.
    return s.glyphs.emplace(codepoint, g).first->second;
}

float Font::Kerning(int pixelSize, char32_t left, char32_t right) {
    if (!FT_HAS_KERNING(face_) || !Select(std::max(1, pixelSize))) return 0;
    FT_Vector k{0, 0};
    FT_Get_Kerning(face_, FT_Get_Char_Index(face_, left), FT_Get_Char_Index(face_, right), FT_KERNING_DEFAULT,
                   &k);
    return static_cast<float>(k.x) / 64.0f;
}

}  // namespace engine::ui
