// A value between a minimum and a maximum, set by pressing and dragging along the widget. The fill
// object stretches to the value and the handle object sits on it; bound methods receive the value.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/ui/EnumNames.h"
#include "engine/ui/EventBinding.h"
#include "engine/ui/WidgetPart.h"

namespace engine::ui {

enum class SliderDirection { LeftToRight = 0, RightToLeft, BottomToTop, TopToBottom };
const EnumTable& EnumNamesOf(SliderDirection);

}  // namespace engine::ui
template <>
struct engine::ValueCodec<engine::ui::SliderDirection>
    : engine::ui::NamedEnumCodec<engine::ui::SliderDirection> {};

namespace engine::ui {

class Slider : public WidgetPart {
public:
    bool interactable = true;
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Handle<SceneObject> fillRect;    // a widget whose anchors the slider sets
    Handle<SceneObject> handleRect;  // likewise
    std::vector<EventBinding> onValueChanged;
    std::vector<std::function<void(float)>> changeListeners;

    static void Describe(engine::Describer<Slider>& d);
    // Clamps (and rounds, with whole numbers) and calls the bindings when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v) { value = Constrain(v); }
    // The value as a fraction of the range, 0..1.
    float NormalizedValue() const;

    void BeforeLayout(UiSystem&) override;
    bool BlocksPointer() const override { return true; }
    bool IsControl() const override { return true; }
    bool IsInteractable() const override { return interactable; }
    void OnPointerDown(const PointerEvent& e) override { DragTo(e); }
    void OnPointerDrag(const PointerEvent& e) override { DragTo(e); }

private:
    float Constrain(float v) const;
    void DragTo(const PointerEvent& e);
};

}  // namespace engine::ui
