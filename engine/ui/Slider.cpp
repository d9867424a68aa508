/*
 * Keeps a number within a range and maps it to and from a position along the widget. Presses and
 * drags go through DragTo to SetValue, which constrains the value and notifies the bindings, then
 * the listeners. BeforeLayout goes the other way, turning the value into anchors for the fill and
 * handle widgets.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

const EnumTable& EnumNamesOf(SliderDirection) {
    // The numbers must match the SliderDirection enumerators.
    static const EnumTable t = {
        {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
    return t;
}

void Slider::Describe(engine::Describer<Slider>& d) {
    d.Field("interactable", &Slider::interactable)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged);
    d.Method("SetValue", &Slider::SetValue);
}

float Slider::Constrain(float v) const {
    // The range may run backwards, while std::clamp requires its low bound first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValue(float v) {
    v = Constrain(v);
    // Compared after constraining, so pushing further past an end notifies nobody.
    if (v == value) return;
    value = v;
    InvokeBindings(onValueChanged, value);
    // Iterates over a copy so that a listener may add or remove listeners during the loop.
    auto listeners = changeListeners;
    for (auto& l : listeners)
        l(value);
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero. A backwards one works: from 10 to 0, the value 2.5
    // gives -7.5 / -10 = 0.75.
    if (maxValue == minValue) return 0;
    return Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::DragTo(const PointerEvent& e) {
    Widget* w = GetWidget();
    if (!w) return;
    Vec2 lo = w->LocalMin(), size = glm::max(w->LocalSize(), Vec2(1e-6f));
    Vec2 t = (e.local - lo) / size;
    float f = 0;
    switch (direction) {
        case SliderDirection::LeftToRight:
            f = t.x;
            break;
        case SliderDirection::RightToLeft:
            f = 1 - t.x;
            break;
        case SliderDirection::BottomToTop:
            f = t.y;
            break;
        case SliderDirection::TopToBottom:
            f = 1 - t.y;
            break;
    }
    // For RightToLeft, a pointer a quarter of the way from the left gives f = 0.75, which is 7.5
    // in a range of 0 to 10. Dragging beyond the widget stops at the end value.
    SetValue(minValue + (maxValue - minValue) * Clamp01(f));
}

void Slider::BeforeLayout(UiSystem&) {
    // The public fields can be written directly, so the value is constrained again here, without
    // notifying anyone.
    value = Constrain(value);
    float f = NormalizedValue();
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = horizontal ? 0 : 1;
    if (SceneObject* o = fillRect.Get())
        if (Widget* fw = o->Get<Widget>()) {
            // At f = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed, with the handle at
            // 0.3 or 0.7. Anchors on the other axis are left as they were.
            fw->anchorMin[axis] = reversed ? 1 - f : 0;
            fw->anchorMax[axis] = reversed ? 1 : f;
        }
    if (SceneObject* o = handleRect.Get())
        if (Widget* hw = o->Get<Widget>()) {
            float at = reversed ? 1 - f : f;
            hw->anchorMin[axis] = hw->anchorMax[axis] = at;
        }
}

}  // namespace engine::ui
