/*
 * Turns the value list into stacked rows inside the widget's rectangle, painting track, then bar,
 * then marks, with one shared mapping from value to x.
 */
#include "Scripts/menu/ValueBars.h"

#include <algorithm>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetDrawContext.h"

namespace game {

using engine::Vec2;

void ValueBars::Describe(engine::Describer<ValueBars>& d) {
    d.Field("values", &ValueBars::values)
        .Field("lows", &ValueBars::lows)
        .Field("centres", &ValueBars::centres)
        .Field("highs", &ValueBars::highs)
        .Field("trackColor", &ValueBars::trackColor)
        .Field("barColor", &ValueBars::barColor)
        .Field("markColor", &ValueBars::markColor)
        .Field("rowGap", &ValueBars::rowGap);
}

void ValueBars::Draw(engine::ui::WidgetDrawContext& ctx) {
    if (values.empty()) return;
    const engine::ui::Widget& w = ctx.GetWidget();
    const Vec2 lo = w.LocalMin(), hi = w.LocalMax();
    const float rows = static_cast<float>(values.size());
    // The gaps come off the height before it is shared out: 4 rows in 100 units with gap 6 get
    // (100 - 18) / 4 = 20.5 each. The floor of 2 keeps crowded rows visible, though they may then
    // run past the bottom edge.
    const float rowHeight = std::max(2.0f, (hi.y - lo.y - rowGap * (rows - 1)) / rows);
    const float mid = (lo.x + hi.x) * 0.5f, half = (hi.x - lo.x) * 0.5f;
    // On a widget from x 0 to 200, 0.5 lands at 150 and -3 is clamped to the left edge, 0.
    auto xOf = [&](float v) { return mid + std::clamp(v, -1.0f, 1.0f) * half; };
    for (size_t i = 0; i < values.size(); ++i) {
        const float top = hi.y - static_cast<float>(i) * (rowHeight + rowGap), bottom = top - rowHeight;
        ctx.Rect(Vec2(lo.x, bottom), Vec2(hi.x, top), trackColor);
        const float x = xOf(values[i]);
        // Ordering the two ends lets negative values grow leftward; the extra unit leaves a thin
        // line when the value is 0.
        ctx.Rect(Vec2(std::min(mid, x), bottom + 3), Vec2(std::max(mid, x) + 1, top - 3), barColor);
        // A mark list may be shorter than values or empty; rows beyond its end go unmarked.
        auto mark = [&](const std::vector<float>& at, float width) {
            if (i < at.size())
                ctx.Rect(Vec2(xOf(at[i]) - width, bottom), Vec2(xOf(at[i]) + width, top), markColor);
        };
        mark(lows, 1.5f);
        mark(highs, 1.5f);
        mark(centres, 2.5f);
    }
}

}  // namespace game
