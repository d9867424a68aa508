// The fonts the widgets name ("DejaVuSans", "DejaVuSansMono"), found as <name>.ttf in the build's
// content/fonts, then the content folder's fonts/, then the system's DejaVu folder.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Font.h"

namespace engine::ui {

class FontLibrary {
public:
    FontLibrary(std::vector<std::string> searchDirs, uint32_t* nextTextureId);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The named font, falling back to DejaVuSans (with one warning) for a name no file has; null only
    // when no font can be read at all (text then draws nothing).
    Font* Get(const std::string& name);
    const std::vector<std::string>& SearchDirs() const { return dirs_; }

private:
    Font* Load(const std::string& name);

    std::vector<std::string> dirs_;
    GlyphAtlas atlas_;
    FT_Library library_ = nullptr;
    std::map<std::string, std::unique_ptr<Font>> fonts_;
    std::map<std::string, bool> missing_;
};

}  // namespace engine::ui
