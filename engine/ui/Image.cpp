/*
 * Draws a sprite or plain colour over the widget's rectangle, cut down to fillAmount. Draw clamps
 * the fraction, then emits one rectangle or, for Radial, a fan of triangles. Partial fills take
 * their texture coordinates from position through uvAt, so the sprite is cropped and not squeezed.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/ui/SpriteLibrary.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetDrawContext.h"

namespace engine::ui {

const EnumTable& EnumNamesOf(FillMethod) {
    static const EnumTable t = {{"Whole", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial", 3}};
    return t;
}

void Image::Draw(WidgetDrawContext& ctx) {
    const Widget& w = ctx.GetWidget();
    const DrawTexture* tex = ctx.Ui().Sprites().Get(sprite);
    Vec2 lo = w.LocalMin(), hi = w.LocalMax();
    float f = Clamp01(fillAmount);
    // Whole otherwise ignores the fraction, but a fill of 0 hides it too.
    if (color.a <= 0 || f <= 0) return;
    // Texture v runs down from the top; the widget frame runs up.
    auto uvAt = [&](Vec2 p) {
        Vec2 t = (p - lo) / glm::max(hi - lo, Vec2(1e-6f));
        return Vec2(t.x, 1 - t.y);
    };
    switch (fillMethod) {
        case FillMethod::Whole:
            ctx.Rect(lo, hi, color, tex);
            return;
        case FillMethod::Horizontal: {
            // With x running from 0 to 200 and f = 0.25, h.x is 50 and the texture's u stops at
            // 0.25.
            Vec2 h(lo.x + (hi.x - lo.x) * f, hi.y);
            ctx.Rect(lo, h, color, tex, uvAt(lo), uvAt(h));
            return;
        }
        case FillMethod::Vertical: {
            Vec2 h(hi.x, lo.y + (hi.y - lo.y) * f);
            ctx.Rect(lo, h, color, tex, uvAt(lo), uvAt(h));
            return;
        }
        case FillMethod::Radial: {
            // A fan from the centre, clockwise from straight up, each ray clipped to the rectangle.
            Vec2 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
            // The nearer side limits the ray: with half = (50, 20) at 45 degrees the limits are
            // 70.7 and 28.3, so the offset is (20, 20). The 1e9 rules out a side the ray runs
            // parallel to and avoids dividing by zero.
            auto edge = [&](float a) {
                Vec2 d(std::sin(a), std::cos(a));
                float sx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e9f;
                float sy = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e9f;
                return c + d * std::min(sx, sy);
            };
            // A full turn has 64 slices, so f = 0.5 gives 32 of 5.625 degrees each; a tiny fill
            // still gets one.
            int segments = std::max(1, static_cast<int>(std::ceil(f * 64)));
            float total = f * 2 * kPi;
            Vec4 col[3] = {color, color, color};
            for (int i = 0; i < segments; ++i) {
                Vec2 a = edge(total * i / segments), b = edge(total * (i + 1) / segments);
                Vec2 p[3] = {c, b, a};
                Vec2 uv[3] = {uvAt(c), uvAt(b), uvAt(a)};
                ctx.Triangle(p, uv, col, tex);
            }
            return;
        }
    }
}

}  // namespace engine::ui
