// Live readings drawn as rows of horizontal bars, one per value in [-1, 1]: the bar grows from the row's
// middle toward the value, and optional marks show where a stick rests and where its ends were found (the
// CONTROLS page's channel readings and the raw axes while calibrating). Rows fill the widget from the top.
#pragma once

#include <vector>

#include "engine/ui/WidgetPart.h"

namespace game {

class ValueBars : public engine::ui::WidgetPart {
public:
    std::vector<float> values;                // one row each
    std::vector<float> lows, centres, highs;  // marks per row, where given (same indexing as values)
    engine::Vec4 trackColor{0.1f, 0.13f, 0.16f, 1};
    engine::Vec4 barColor{0.88f, 0.63f, 0.19f, 1};  // the menus' accent
    engine::Vec4 markColor{0.91f, 0.93f, 0.94f, 1};
    float rowGap = 6;  // reference units between rows

    static void Describe(engine::Describer<ValueBars>& d);
    void Draw(engine::ui::WidgetDrawContext& ctx) override;
};

}  // namespace game
