#include "engine/ui/ModalPanel.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetDrawContext.h"

namespace engine::ui {

void ModalPanel::Draw(WidgetDrawContext& ctx) {
    const Widget& w = ctx.GetWidget();
    if (backdropColor.a > 0) {
        // The whole canvas: the screen for a screen canvas, the canvas rectangle for a world canvas. Its
        // corners are taken into the window's own frame, so a turned or scaled window still covers it.
        const Canvas* canvas = w.GetCanvas();
        Vec2 extent = canvas && canvas->worldSpace ? canvas->size : ctx.Ui().ScreenSize();
        Vec2 corners[4] = {w.ScreenToLocal(Vec2(0, 0)), w.ScreenToLocal(Vec2(extent.x, 0)),
                           w.ScreenToLocal(extent), w.ScreenToLocal(Vec2(0, extent.y))};
        Vec2 uvs[4] = {Vec2(0), Vec2(0), Vec2(0), Vec2(0)};
        Vec4 colors[4] = {backdropColor, backdropColor, backdropColor, backdropColor};
        ctx.Quad(corners, uvs, colors, nullptr);
    }
    Panel::Draw(ctx);
    if (accentHeight > 0 && accentColor.a > 0) {
        Vec2 lo = w.LocalMin(), hi = w.LocalMax();
        float h = std::min(accentHeight, hi.y - lo.y);
        ctx.Rect(Vec2(lo.x, hi.y - h), hi, accentColor);
    }
}

}  // namespace engine::ui
