/*
 * Resolves font names to loaded faces and keeps them until the library is destroyed. Get looks in
 * the cache, then has Load search the directories, and finally falls back to DejaVuSans. The fonts
 * all pack their glyphs into one atlas.
 */
#include "engine/ui/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

#include "engine/core/Log.h"

namespace engine::ui {

FontLibrary::FontLibrary(std::vector<std::string> searchDirs, uint32_t* nextTextureId)
    : dirs_(std::move(searchDirs)), atlas_(nextTextureId) {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        log::Error("FreeType could not start; text will not be drawn");
    }
}

FontLibrary::~FontLibrary() {
    fonts_.clear();  // faces go before the library
    if (library_) FT_Done_FreeType(library_);
}

Font* FontLibrary::Load(const std::string& name) {
    if (!library_) return nullptr;
    // Directory order is priority: the first readable file wins, and an unreadable one only moves
    // the search on.
    for (const auto& dir : dirs_) {
        std::string path = dir + "/" + name + ".ttf";
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, path.c_str(), 0, &face) != 0) {
            log::Warning("cannot read the font file " + path);
            continue;
        }
        auto font = std::make_unique<Font>(name, face, &atlas_);
        Font* raw = font.get();
        fonts_[name] = std::move(font);
        return raw;
    }
    return nullptr;
}

Font* FontLibrary::Get(const std::string& name) {
    // The conditional yields a temporary string, which this reference keeps alive until the
    // function returns.
    const std::string& wanted = name.empty() ? std::string("DejaVuSans") : name;
    auto it = fonts_.find(wanted);
    if (it != fonts_.end()) return it->second.get();
    // Remembering a failed name limits the disk search and the log message to its first request.
    if (!missing_.count(wanted)) {
        if (Font* f = Load(wanted)) return f;
        missing_[wanted] = true;
        if (wanted == "DejaVuSans")
            log::Error("the font DejaVuSans.ttf was not found; text will not be drawn");
        else
            log::Warning("no font named \"" + wanted + "\"; using DejaVuSans");
    }
    // Ends the recursion: without this, a missing fallback font would make Get call itself
    // forever.
    if (wanted == "DejaVuSans") return nullptr;
    return Get("DejaVuSans");
}

}  // namespace engine::ui
