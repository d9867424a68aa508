/*
 * Breaks a label's text into lines and draws it as textured quads, and converts between UTF-8 and
 * code points. DrawIn picks a pixel size for the font, has BreakLines measure and wrap in those
 * pixels, then scales the results back to the widget's units. It also records the measured size
 * and line count, which therefore describe the last draw, not the current text. Outline copies are
 * drawn first and the fill over them.
 */
#include "engine/ui/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/FontLibrary.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetDrawContext.h"

namespace engine::ui {

const EnumTable& EnumNamesOf(TextAlignment) {
    // The numbers run row by row in threes; DrawIn relies on this when it splits the value into
    // column and row.
    static const EnumTable t = {{"TopLeft", 0},    {"Top", 1},    {"TopRight", 2},
                                {"Left", 3},       {"Center", 4}, {"Right", 5},
                                {"BottomLeft", 6}, {"Bottom", 7}, {"BottomRight", 8}};
    return t;
}

void TextLabel::Describe(engine::Describer<TextLabel>& d) {
    d.Field("text", &TextLabel::text)
        .Field("font", &TextLabel::font)
        .Field("fontSize", &TextLabel::fontSize)
        .Field("alignment", &TextLabel::alignment)
        .Field("color", &TextLabel::color)
        .Field("useGradient", &TextLabel::useGradient)
        .Field("gradientTopLeft", &TextLabel::gradientTopLeft)
        .Field("gradientTopRight", &TextLabel::gradientTopRight)
        .Field("gradientBottomLeft", &TextLabel::gradientBottomLeft)
        .Field("gradientBottomRight", &TextLabel::gradientBottomRight)
        .Field("outlineWidth", &TextLabel::outlineWidth)
        .Field("outlineColor", &TextLabel::outlineColor)
        .Field("wrap", &TextLabel::wrap)
        .Field("lineSpacing", &TextLabel::lineSpacing)
        .Field("hitTestable", &TextLabel::hitTestable);
    d.Method("SetText", &TextLabel::SetText);
}

void TextLabel::SetGradient(Vec4 topLeft, Vec4 topRight, Vec4 bottomLeft, Vec4 bottomRight) {
    useGradient = true;
    gradientTopLeft = topLeft;
    gradientTopRight = topRight;
    gradientBottomLeft = bottomLeft;
    gradientBottomRight = bottomRight;
}

std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        // The high bits of the lead byte tell how many continuation bytes follow. For C3 A9, C3
        // leaves 3 and asks for one more byte, and (3 << 6) | 0x29 gives U+00E9.
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F, extra = 1;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F, extra = 2;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07, extra = 3;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            // The bounds test comes first so a sequence cut off at the end is not read past.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                ok = false;
            else
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Just the lead byte is skipped, so the bytes after it are decoded afresh: C3 41 gives
            // U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

struct Line {
    std::u32string text;
    float width = 0;  // pixels
};

float MeasureRun(Font& f, int px, const std::u32string& s) {
    float w = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        w += f.GetGlyph(px, s[i]).advance;
        // Kerning belongs to a pair, so the last character adds none.
        if (i + 1 < s.size()) w += f.Kerning(px, s[i], s[i + 1]);
    }
    return w;
}

std::vector<Line> BreakLines(Font& f, int px, const std::u32string& text, bool wrap, float maxWidth) {
    std::vector<Line> lines;
    std::u32string current;
    auto flush = [&] {
        lines.push_back({current, MeasureRun(f, px, current)});
        current.clear();
    };
    // The extra step at i == text.size() acts as a final newline, so there is at least one line,
    // even for empty text, and "a\n" gives two.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            flush();
            continue;
        }
        current.push_back(text[i]);
        if (wrap && maxWidth > 0 && MeasureRun(f, px, current) > maxWidth) {
            // The space at the break is dropped and the rest starts the next line. A space at
            // index 0 does not count, as breaking there would give an empty line.
            size_t space = current.find_last_of(U' ');
            if (space != std::u32string::npos && space > 0) {
                std::u32string rest = current.substr(space + 1);
                current.resize(space);
                flush();
                current = rest;
            } else if (current.size() > 1) {
                // One word wider than the box breaks where it overflows.
                char32_t last = current.back();
                // The size test above keeps a lone character on its line even when it is wider
                // than the box, so no empty line is made.
                current.pop_back();
                flush();
                current.push_back(last);
            }
        }
    }
    return lines;
}

}  // namespace

void TextLabel::Draw(WidgetDrawContext& ctx) {
    DrawIn(ctx, ctx.GetWidget().LocalMin(), ctx.GetWidget().LocalMax());
}

void TextLabel::DrawIn(WidgetDrawContext& ctx, Vec2 lo, Vec2 hi) {
    const Widget& w = ctx.GetWidget();
    // Reset before the early returns so a label that draws nothing measures zero.
    measured_ = Vec2(0);
    lineCount_ = 0;
    if (text.empty() || fontSize <= 0) return;
    Font* f = ctx.Ui().Fonts().Get(font);
    if (!f) return;
    // Rasterise at the size the glyphs reach the screen, then map pixels back to reference units.
    float scale = std::max(w.PixelScale(), 1e-4f);
    // Rounding to whole pixels is undone by toLocal: size 36 at scale 0.7 gives 25 px, and 36 / 25
    // = 1.44 units per pixel keeps the text at its set size.
    int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    float toLocal = fontSize / px;  // reference units per glyph pixel
    FontMetrics m = f->Metrics(px);
    // Lines are measured in glyph pixels, so the box width is converted to them.
    auto lines = BreakLines(*f, px, DecodeUtf8(text), wrap, (hi.x - lo.x) / toLocal);
    float lineHeight = m.lineHeight * lineSpacing * toLocal;
    float blockHeight = lineHeight * (lines.size() - 1) + (m.ascender - m.descender) * toLocal;
    int a = static_cast<int>(alignment);
    int column = a % 3, row = a / 3;
    // y grows upwards. For a box from 0 to 100 and a block 40 high, the top is 100, 70 or 40 for
    // the three rows.
    float top = row == 0 ? hi.y : row == 1 ? (lo.y + hi.y + blockHeight) * 0.5f : lo.y + blockHeight;
    float widest = 0;
    for (auto& l : lines)
        widest = std::max(widest, l.width * toLocal);
    measured_ = Vec2(widest, blockHeight);
    lineCount_ = static_cast<int>(lines.size());

    auto drawPass = [&](Vec2 shift, bool outline) {
        float baseline = top - m.ascender * toLocal;
        for (auto& line : lines) {
            float width = line.width * toLocal;
            float x = column == 0 ? lo.x : column == 1 ? (lo.x + hi.x - width) * 0.5f : hi.x - width;
            for (size_t i = 0; i < line.text.size(); ++i) {
                const Glyph& g = f->GetGlyph(px, line.text[i]);
                // A glyph without a page draws nothing yet still moves x on.
                if (g.page) {
                    Vec2 tl = Vec2(x, baseline) + Vec2(g.offset.x, g.offset.y) * toLocal + shift;
                    Vec2 br = tl + Vec2(g.size.x, -g.size.y) * toLocal;
                    // The corners go bottom left, bottom right, top right, top left; uv and col
                    // must keep this order.
                    Vec2 c[4] = {{tl.x, br.y}, br, {br.x, tl.y}, tl};
                    Vec2 uv[4] = {{g.uvMin.x, g.uvMax.y}, g.uvMax, {g.uvMax.x, g.uvMin.y}, g.uvMin};
                    Vec4 col[4];
                    if (outline) {
                        col[0] = col[1] = col[2] = col[3] = outlineColor;
                    } else if (useGradient) {
                        col[0] = color * gradientBottomLeft;
                        col[1] = color * gradientBottomRight;
                        col[2] = color * gradientTopRight;
                        col[3] = color * gradientTopLeft;
                    } else {
                        col[0] = col[1] = col[2] = col[3] = color;
                    }
                    ctx.Quad(c, uv, col, g.page);
                }
                x += g.advance * toLocal;
                if (i + 1 < line.text.size()) x += f->Kerning(px, line.text[i], line.text[i + 1]) * toLocal;
            }
            baseline -= lineHeight;
        }
    };
    if (outlineWidth > 0 && outlineColor.a > 0) {
        // The diagonal shifts are scaled by 0.7071 so all eight copies lie about the same distance
        // from the text.
        float o = outlineWidth;
        for (Vec2 d : {Vec2(-o, 0), Vec2(o, 0), Vec2(0, -o), Vec2(0, o), Vec2(-o, -o) * 0.7071f,
                       Vec2(o, -o) * 0.7071f, Vec2(-o, o) * 0.7071f, Vec2(o, o) * 0.7071f})
            drawPass(d, true);
    }
    drawPass(Vec2(0), false);
}

}  // namespace engine::ui
