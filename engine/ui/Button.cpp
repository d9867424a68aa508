/*
 * Runs a click in two stages, scene bindings first and code listeners second, and lets the
 * disabled tint take precedence over the pressed one.
 */
#include "engine/ui/Button.h"

namespace engine::ui {

void Button::Describe(engine::Describer<Button>& d) {
    d.Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Field("pressedTint", &Button::pressedTint)
        .Field("disabledTint", &Button::disabledTint);
    d.Method("SetInteractable", &Button::SetInteractable).Method("Click", &Button::Click);
}

void Button::Click() {
    if (!interactable) return;
    InvokeBindings(onClick);
    // A copy, so a listener may change the list during the click.
    auto listeners = clickListeners;
    for (auto& l : listeners)
        l();
}

Vec4 Button::Tint() const {
    if (!interactable) return disabledTint;
    return pressedBy_ != 0 ? pressedTint : Vec4(1);
}

}  // namespace engine::ui
