// Stacks the active child widgets of its object from the top of its rectangle down, one after another in
// hierarchy order, so a hidden child leaves no gap (the debrief's rows, one per target type that scored).
// After `rowsPerColumn` children (0: no limit) a new column starts to the right of the last; the columns
// are centred side by side. Each child keeps its own size; the stack sets its anchors, pivot and position.
#pragma once

#include "engine/ui/WidgetPart.h"

namespace engine::ui {

class RowStack : public WidgetPart {
public:
    float spacing = 6;         // between two rows of a column
    float columnSpacing = 40;  // between two columns
    int rowsPerColumn = 0;

    static void Describe(engine::Describer<RowStack>& d) {
        d.Field("spacing", &RowStack::spacing)
            .Field("columnSpacing", &RowStack::columnSpacing)
            .Field("rowsPerColumn", &RowStack::rowsPerColumn);
    }

    void BeforeLayout(UiSystem&) override;
};

}  // namespace engine::ui
