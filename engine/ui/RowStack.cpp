/*
 * Places child widgets in centred columns by writing their anchors, pivots and positions. It
 * gathers the active children with an enabled widget, measures each column by its widest row, then
 * walks the columns left to right.
 */
#include "engine/ui/RowStack.h"

#include <algorithm>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

void RowStack::BeforeLayout(UiSystem&) {
    std::vector<Widget*> rows;
    for (auto& child : Object().Children())
        if (child->ActiveSelf())
            if (Widget* w = child->Get<Widget>(); w && w->Enabled()) rows.push_back(w);
    // Without rows perColumn could be 0 and the division below would fail.
    if (rows.empty()) return;
    const size_t perColumn = rowsPerColumn > 0 ? static_cast<size_t>(rowsPerColumn) : rows.size();
    // Rounds up: 7 rows at 3 per column give (7 + 2) / 3 = 3 columns.
    const size_t columns = (rows.size() + perColumn - 1) / perColumn;

    std::vector<float> widths(columns, 0.0f);
    for (size_t i = 0; i < rows.size(); ++i)
        widths[i / perColumn] = std::max(widths[i / perColumn], rows[i]->size.x);
    float total = columnSpacing * static_cast<float>(columns - 1);
    for (float w : widths)
        total += w;

    // Widths 200 and 100 with a spacing of 40 total 340, so left starts at -170 and the column
    // centres fall at -70 and 120.
    float left = -total * 0.5f;
    for (size_t c = 0; c < columns; ++c) {
        const float centre = left + widths[c] * 0.5f;
        float top = 0;
        for (size_t i = c * perColumn; i < std::min(rows.size(), (c + 1) * perColumn); ++i) {
            Widget* w = rows[i];
            w->anchorMin = w->anchorMax = Vec2(0.5f, 1.0f);
            w->pivot = Vec2(0.5f, 1.0f);
            // Y runs up from the parent's top edge, so lower rows get negative values.
            w->position = Vec2(centre, -top);
            top += w->size.y + spacing;
        }
        left += widths[c] + columnSpacing;
    }
}

}  // namespace engine::ui
