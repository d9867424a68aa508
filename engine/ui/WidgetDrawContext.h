// What a widget part draws with: triangles in the widget's own frame, turned into draw-list vertices
// (screen pixels, y down) and merged into as few commands as textures and clips allow. Small plain-colour
// shapes next to a texture with a white texel (the glyph atlas, most sprites) are drawn from that white,
// so text, lines and small panels share one command.
#pragma once

#include "engine/ui/DrawList.h"

namespace engine::ui {

class Widget;
class UiSystem;

class WidgetDrawContext {
public:
    // `flipHeight`: the height of the screen (or world canvas) whose y axis the draw list turns over.
    WidgetDrawContext(UiSystem& ui, DrawList& list, float flipHeight);

    UiSystem& Ui() const { return ui_; }
    void SetWidget(const Widget* widget, Vec4 tint) {
        widget_ = widget;
        tint_ = tint;
    }
    const Widget& GetWidget() const { return *widget_; }
    Vec4 CurrentTint() const { return tint_; }

    // Corners in the widget's own frame: bottom left, bottom right, top right, top left. Texture
    // coordinates follow the same order; null texture draws plain white.
    void Quad(const Vec2 corners[4], const Vec2 uvs[4], const Vec4 colors[4], const DrawTexture* texture);
    void Triangle(const Vec2 corners[3], const Vec2 uvs[3], const Vec4 colors[3], const DrawTexture* texture);
    // An axis-aligned rectangle in the widget's frame, one colour.
    void Rect(Vec2 min, Vec2 max, Vec4 color, const DrawTexture* texture = nullptr, Vec2 uvMin = Vec2(0, 1),
              Vec2 uvMax = Vec2(1, 0));

private:
    uint32_t Vertex(Vec2 local, Vec2 uv, Vec4 color);
    void Command(const DrawTexture* texture, uint32_t indexCount);
    const DrawTexture* LastTexture() const;

    UiSystem& ui_;
    DrawList& list_;
    float flipHeight_;
    const Widget* widget_ = nullptr;
    Vec4 tint_{1};
};

}  // namespace engine::ui
