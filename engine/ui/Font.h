// One typeface rasterised with FreeType at the pixel sizes the widgets ask for. Glyphs are packed into
// the shared atlas's pages (white RGBA with coverage in alpha) that the draw list names as textures.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/DrawList.h"
#include "engine/ui/GlyphAtlas.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace engine::ui {

struct Glyph {
    const DrawTexture* page = nullptr;  // null for glyphs with no pixels (space)
    Vec2 uvMin{0}, uvMax{0};            // uvMin at the top left
    Vec2 offset{0};                     // from the pen on the baseline to the bitmap's top left, y up
    Vec2 size{0};                       // bitmap size in pixels
    float advance = 0;
};

struct FontMetrics {
    float ascender = 0, descender = 0, lineHeight = 0;  // pixels; descender negative
};

class Font {
public:
    // Takes ownership of the face; packs its glyphs into `atlas`, which outlives it.
    Font(std::string name, FT_Face face, GlyphAtlas* atlas);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const { return name_; }
    FontMetrics Metrics(int pixelSize);
    const Glyph& GetGlyph(int pixelSize, char32_t codepoint);
    float Kerning(int pixelSize, char32_t left, char32_t right);

private:
    struct Size;
    Size& SizeFor(int pixelSize);
    bool Select(int pixelSize);

    std::string name_;
    FT_Face face_;
    GlyphAtlas* atlas_;
    int selected_ = 0;
    std::map<int, std::unique_ptr<Size>> sizes_;
};

}  // namespace engine::ui
