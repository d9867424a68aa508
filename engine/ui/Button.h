// A tappable control: calls its bound methods when a finger (or the mouse) goes down and comes up on it.
// The visuals on its object darken while it is held and fade when it is not interactable.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/EventBinding.h"
#include "engine/ui/WidgetPart.h"

namespace engine::ui {

class Button : public WidgetPart {
public:
    bool interactable = true;
    std::vector<EventBinding> onClick;
    Vec4 pressedTint{0.78f, 0.78f, 0.78f, 1};
    Vec4 disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
    // Listeners added in code (not saved with the scene).
    std::vector<std::function<void()>> clickListeners;

    static void Describe(engine::Describer<Button>& d);
    void SetInteractable(bool on) { interactable = on; }
    // Runs the click as a tap would (not when the button is not interactable).
    void Click();
    bool Pressed() const { return pressedBy_ != 0; }

    bool BlocksPointer() const override { return true; }
    bool IsControl() const override { return true; }
    bool IsInteractable() const override { return interactable; }
    void OnPointerDown(const PointerEvent& e) override { pressedBy_ = e.pointerId == 0 ? 1 : e.pointerId; }
    void OnPointerUp(const PointerEvent&, bool) override { pressedBy_ = 0; }
    void OnTap(const PointerEvent&) override { Click(); }
    Vec4 Tint() const override;

private:
    long long pressedBy_ = 0;
};

}  // namespace engine::ui
