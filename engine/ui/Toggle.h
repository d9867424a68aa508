// An on/off control: a tap flips it, shows or hides its checkmark object and calls its bound methods with
// the new state.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/ui/EventBinding.h"
#include "engine/ui/WidgetPart.h"

namespace engine::ui {

class Toggle : public WidgetPart {
public:
    bool interactable = true;
    bool isOn = true;
    Handle<SceneObject> checkmark;
    std::vector<EventBinding> onValueChanged;
    std::vector<std::function<void(bool)>> changeListeners;

    static void Describe(engine::Describer<Toggle>& d);
    // Sets the state and calls the bindings when it changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn = on; }

    void BeforeLayout(UiSystem&) override;
    bool BlocksPointer() const override { return true; }
    bool IsControl() const override { return true; }
    bool IsInteractable() const override { return interactable; }
    void OnTap(const PointerEvent&) override { SetIsOn(!isOn); }
    Vec4 Tint() const override { return interactable ? Vec4(1) : Vec4(0.78f, 0.78f, 0.78f, 0.5f); }
};

}  // namespace engine::ui
