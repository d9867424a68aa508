/*
 * Draws a stick-shaping curve into its widget's rectangle, back to front: backdrop, grid, straight
 * reference, sampled curve and a marker at the live stick. Reference, curve and marker share one
 * mapping that divides y by Scale(), so they stay comparable whatever the rates are.
 */
#include "Scripts/menu/RateCurveGraph.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetDrawContext.h"

namespace game {

using engine::Vec2;
using engine::Vec4;

void RateCurveGraph::Describe(engine::Describer<RateCurveGraph>& d) {
    d.Field("stick", &RateCurveGraph::stick)
        .Field("gridColor", &RateCurveGraph::gridColor)
        .Field("referenceColor", &RateCurveGraph::referenceColor)
        .Field("curveColor", &RateCurveGraph::curveColor)
        .Field("stickColor", &RateCurveGraph::stickColor)
        .Field("lineWidth", &RateCurveGraph::lineWidth);
}

// The floor of 1 keeps Draw from dividing by zero and leaves room for the reference line: a
// full-stick value of 0.7 gives 1, one of 2 gives 2.
float RateCurveGraph::Scale() const {
    return std::max(1.0f, std::fabs(multirotor::RateCurve(1, rates)));
}

namespace {
void Line(engine::ui::WidgetDrawContext& ctx, Vec2 a, Vec2 b, float width, Vec4 color) {
    Vec2 d = b - a;
    const float len = glm::length(d);
    // A segment without length has no direction, and the division below would produce invalid
    // corners.
    if (len <= 1e-4f) return;
    const Vec2 n = Vec2(-d.y, d.x) / len * (width * 0.5f);
    const Vec2 corners[4] = {a - n, b - n, b + n, a + n};
    const Vec2 uvs[4] = {Vec2(0), Vec2(0), Vec2(0), Vec2(0)};
    const Vec4 colors[4] = {color, color, color, color};
    ctx.Quad(corners, uvs, colors, nullptr);
}
}  // namespace

void RateCurveGraph::Draw(engine::ui::WidgetDrawContext& ctx) {
    const engine::ui::Widget& w = ctx.GetWidget();
    const Vec2 lo = w.LocalMin(), hi = w.LocalMax();
    const Vec2 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    const float scale = Scale();
    // With a scale of 2 the reference line's end, y = 1, lands halfway between centre and edge.
    // The clamp holds larger values at the edge.
    auto at = [&](float x, float y) {
        return centre + Vec2(x * half.x, std::clamp(y / scale, -1.0f, 1.0f) * half.y);
    };

    ctx.Rect(lo, hi, Vec4(0.06f, 0.08f, 0.1f, 0.9f));
    for (int i = -2; i <= 2; ++i) {
        const float f = i / 2.0f;
        const float width = i == 0 ? 2.0f : 1.0f;
        Line(ctx, Vec2(centre.x + f * half.x, lo.y), Vec2(centre.x + f * half.x, hi.y), width, gridColor);
        Line(ctx, Vec2(lo.x, centre.y + f * half.y), Vec2(hi.x, centre.y + f * half.y), width, gridColor);
    }
    Line(ctx, at(-1, -1), at(1, 1), 2, referenceColor);
    constexpr int kSegments = 64;
    Vec2 previous = at(-1, multirotor::RateCurve(-1, rates));
    for (int i = 1; i <= kSegments; ++i) {
        // Steps of 1/32, so segment 32 ends exactly at stick 0.
        const float x = -1 + 2.0f * i / kSegments;
        const Vec2 next = at(x, multirotor::RateCurve(x, rates));
        Line(ctx, previous, next, lineWidth, curveColor);
        previous = next;
    }
    const float s = std::clamp(stick, -1.0f, 1.0f);
    const Vec2 dot = at(s, multirotor::RateCurve(s, rates));
    ctx.Rect(dot - Vec2(7), dot + Vec2(7), stickColor);
}

}  // namespace game
