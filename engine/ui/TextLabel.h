// A run of text in a widget's rectangle: font, size, alignment, colour, an optional four-corner colour
// gradient (applied to every character, as the kill feed's coloured lines want) and an outline for HUD
// readouts over the video feed.
#pragma once

#include <string>

#include "engine/ui/EnumNames.h"
#include "engine/ui/WidgetPart.h"

namespace engine::ui {

enum class TextAlignment {
    TopLeft = 0,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};
const EnumTable& EnumNamesOf(TextAlignment);

}  // namespace engine::ui
template <>
struct engine::ValueCodec<engine::ui::TextAlignment> : engine::ui::NamedEnumCodec<engine::ui::TextAlignment> {
};

namespace engine::ui {

class Font;

class TextLabel : public WidgetPart {
public:
    std::string text;
    std::string font = "DejaVuSans";
    float fontSize = 36;  // reference units
    TextAlignment alignment = TextAlignment::Center;
    Vec4 color{1, 1, 1, 1};
    // With the gradient on, each character's corners take these colours (multiplied by `color`).
    bool useGradient = false;
    Vec4 gradientTopLeft{1, 1, 1, 1};
    Vec4 gradientTopRight{1, 1, 1, 1};
    Vec4 gradientBottomLeft{1, 1, 1, 1};
    Vec4 gradientBottomRight{1, 1, 1, 1};
    float outlineWidth = 0;  // reference units; 0 draws no outline
    Vec4 outlineColor{0, 0, 0, 0.85f};
    bool wrap = false;  // break lines at spaces to fit the width
    float lineSpacing = 1;
    bool hitTestable = false;

    static void Describe(engine::Describer<TextLabel>& d);

    void SetText(std::string t) { text = std::move(t); }
    void SetColor(Vec4 c) { color = c; }
    void SetGradient(Vec4 topLeft, Vec4 topRight, Vec4 bottomLeft, Vec4 bottomRight);

    // The text as last drawn: lines after wrapping, and its size in reference units.
    Vec2 MeasuredSize() const { return measured_; }
    int LineCount() const { return lineCount_; }

    void Draw(WidgetDrawContext& ctx) override;
    // Draws this label's text into a rectangle of the current widget's frame (drop-down rows).
    void DrawIn(WidgetDrawContext& ctx, Vec2 lo, Vec2 hi);
    bool BlocksPointer() const override { return hitTestable; }

private:
    Vec2 measured_{0};
    int lineCount_ = 0;
};

// UTF-8 to code points; bad bytes become U+FFFD so broken text still shows something.
std::u32string DecodeUtf8(const std::string& s);
std::string EncodeUtf8(const std::u32string& s);

}  // namespace engine::ui
