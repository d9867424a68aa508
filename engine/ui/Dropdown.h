// A choice from a list of texts: a tap opens the list below the widget, a tap on a row picks it (and
// calls the bound methods with its index), a tap anywhere else closes the list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/ui/EventBinding.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/WidgetPart.h"

namespace engine::ui {

class Dropdown : public WidgetPart {
public:
    bool interactable = true;
    std::vector<std::string> options;
    int value = 0;
    Handle<TextLabel> captionText;  // shows the chosen option
    float itemHeight = 64;          // reference units; 48 px at 1080p is the smallest comfortable target
    Vec4 listColor{0.08f, 0.1f, 0.12f, 0.95f};
    Vec4 selectedColor{0.2f, 0.55f, 0.35f, 0.95f};
    Vec4 itemTextColor{1, 1, 1, 1};
    float itemFontSize = 30;
    std::vector<EventBinding> onValueChanged;
    std::vector<std::function<void(int)>> changeListeners;

    static void Describe(engine::Describer<Dropdown>& d);
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void Show() { open_ = interactable && !options.empty(); }
    void Hide() { open_ = false; }
    bool IsOpen() const { return open_; }
    // The row under a point in the widget's frame, or -1.
    int ItemAt(Vec2 local) const;
    // A row's centre in the widget's frame.
    Vec2 ItemCentre(int index) const;

    void BeforeLayout(UiSystem&) override;
    void DrawOverlay(WidgetDrawContext& ctx) override;
    bool BlocksPointer() const override { return true; }
    bool IsControl() const override { return true; }
    bool IsInteractable() const override { return interactable; }
    void OnTap(const PointerEvent&) override { open_ ? Hide() : Show(); }

private:
    bool open_ = false;
    TextLabel rowText_;  // style for the rows; never attached to an object
};

}  // namespace engine::ui
