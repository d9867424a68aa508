/*
 * Keeps an on/off state, tells bindings and then listeners when it changes, and matches the
 * checkmark object to it before layout.
 */
#include "engine/ui/Toggle.h"

#include "engine/scene/SceneObject.h"

namespace engine::ui {

void Toggle::Describe(engine::Describer<Toggle>& d) {
    d.Field("interactable", &Toggle::interactable)
        .Field("isOn", &Toggle::isOn)
        .Field("checkmark", &Toggle::checkmark)
        .Field("onValueChanged", &Toggle::onValueChanged);
    d.Method("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn) return;
    isOn = on;
    InvokeBindings(onValueChanged, isOn);
    // Copied because a listener may add or remove listeners during the loop.
    auto listeners = changeListeners;
    for (auto& l : listeners)
        l(isOn);
}

void Toggle::BeforeLayout(UiSystem&) {
    if (SceneObject* c = checkmark.Get())
        if (c->ActiveSelf() != isOn) c->SetActive(isOn);
}

}  // namespace engine::ui
