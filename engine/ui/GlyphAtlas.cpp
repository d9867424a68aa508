#include "engine/ui/GlyphAtlas.h"

#include <algorithm>

namespace engine::ui {

namespace {
constexpr int kPadding = 1;  // keeps bilinear sampling from bleeding between glyphs
constexpr int kWhite = 4;    // the opaque block in each page's top left corner, texels per side
}  // namespace

void GlyphAtlas::NewPage() {
    auto t = std::make_unique<DrawTexture>();
    t->id = (*nextTextureId_)++;
    t->width = t->height = kPageSize;
    // White everywhere, the coverage in alpha; the corner block fully covered.
    t->pixels.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
    for (size_t i = 0; i < t->pixels.size(); i += 4)
        t->pixels[i] = t->pixels[i + 1] = t->pixels[i + 2] = 255;
    for (int y = 0; y < kWhite; ++y)
        for (int x = 0; x < kWhite; ++x)
            t->pixels[(static_cast<size_t>(y) * kPageSize + x) * 4 + 3] = 255;
    // The corner shared by the block's middle four texels: bilinear sampling there reads only them.
    t->whiteUv = Vec2(static_cast<float>(kWhite / 2) / kPageSize);
    pages_.push_back(std::move(t));
    shelfX_ = kWhite;
    shelfY_ = 0;
    shelfHeight_ = kWhite;
}

bool GlyphAtlas::Pack(int w, int h, int& x, int& y, DrawTexture*& page) {
    if (w + 2 * kPadding > kPageSize || h + 2 * kPadding > kPageSize) return false;
    if (pages_.empty()) NewPage();
    if (shelfX_ + w + 2 * kPadding > kPageSize) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + 2 * kPadding > kPageSize) {
        NewPage();
        if (shelfX_ + w + 2 * kPadding > kPageSize) {
            shelfY_ += shelfHeight_;
            shelfX_ = 0;
            shelfHeight_ = 0;
        }
    }
    x = shelfX_ + kPadding;
    y = shelfY_ + kPadding;
    shelfX_ += w + 2 * kPadding;
    shelfHeight_ = std::max(shelfHeight_, h + 2 * kPadding);
    page = pages_.back().get();
    return true;
}

}  // namespace engine::ui
