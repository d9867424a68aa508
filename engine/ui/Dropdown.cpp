/*
 * Keeps the chosen index within the options, reports real changes and converts between rows and
 * points of the open list. Rows run down from the widget's lower edge while y grows upwards;
 * ItemAt, ItemCentre and DrawOverlay each work this out, so a change to the row layout has to
 * reach all three.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetDrawContext.h"

namespace engine::ui {

void Dropdown::Describe(engine::Describer<Dropdown>& d) {
    d.Field("interactable", &Dropdown::interactable)
        .Field("options", &Dropdown::options)
        .Field("value", &Dropdown::value)
        .Field("captionText", &Dropdown::captionText)
        .Field("itemHeight", &Dropdown::itemHeight)
        .Field("listColor", &Dropdown::listColor)
        .Field("selectedColor", &Dropdown::selectedColor)
        .Field("itemTextColor", &Dropdown::itemTextColor)
        .Field("itemFontSize", &Dropdown::itemFontSize)
        .Field("onValueChanged", &Dropdown::onValueChanged);
    d.Method("SetValue", &Dropdown::SetValue);
}

void Dropdown::SetValueWithoutNotify(int index) {
    // With three options, 7 becomes 2 and -1 becomes 0. An empty list is handled apart because
    // clamp needs an upper bound no lower than 0.
    value = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
    int before = value;
    SetValueWithoutNotify(index);
    // Compared after clamping: asking for 9 when the last of three options is already chosen
    // notifies nobody.
    if (value == before) return;
    InvokeBindings(onValueChanged, value);
    auto listeners = changeListeners;
    for (auto& l : listeners)
        l(value);
}

int Dropdown::ItemAt(Vec2 local) const {
    const Widget* w = GetWidget();
    if (!w || !open_) return -1;
    Vec2 lo = w->LocalMin(), hi = w->LocalMax();
    if (local.x < lo.x || local.x > hi.x || local.y > lo.y) return -1;
    // With the lower edge at -32 and rows 64 high, y = -100 gives 68 / 64, so row 1.
    int row = static_cast<int>((lo.y - local.y) / std::max(itemHeight, 1.0f));
    return row < static_cast<int>(options.size()) ? row : -1;
}

Vec2 Dropdown::ItemCentre(int index) const {
    const Widget* w = GetWidget();
    if (!w) return Vec2(0);
    return Vec2((w->LocalMin().x + w->LocalMax().x) * 0.5f, w->LocalMin().y - (index + 0.5f) * itemHeight);
}

void Dropdown::BeforeLayout(UiSystem&) {
    // Both fields are public and may have changed since the last frame; clamping again keeps the
    // caption's index in range.
    SetValueWithoutNotify(value);
    if (TextLabel* caption = captionText.Get())
        caption->text = options.empty() ? std::string() : options[static_cast<size_t>(value)];
}

void Dropdown::DrawOverlay(WidgetDrawContext& ctx) {
    if (!open_) return;
    const Widget& w = ctx.GetWidget();
    Vec2 lo = w.LocalMin(), hi = w.LocalMax();
    rowText_.fontSize = itemFontSize;
    rowText_.color = itemTextColor;
    rowText_.alignment = TextAlignment::Left;
    for (size_t i = 0; i < options.size(); ++i) {
        // With the lower edge at -32 and rows 64 high, row 0 spans -96 to -32.
        Vec2 rowLo(lo.x, lo.y - (i + 1) * itemHeight), rowHi(hi.x, lo.y - i * itemHeight);
        ctx.Rect(rowLo, rowHi, static_cast<int>(i) == value ? selectedColor : listColor);
        rowText_.text = options[i];
        rowText_.DrawIn(ctx, rowLo + Vec2(16, 0), rowHi - Vec2(16, 0));
    }
}

}  // namespace engine::ui
