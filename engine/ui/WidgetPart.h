// The base of every component that lives on a widget: visuals (image, text label) and controls (button,
// slider, toggle, drop-down, text input, joystick). The widget's rectangle itself is the Widget component
// on the same object.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine::ui {

class Widget;
class WidgetDrawContext;
class UiSystem;

// A finger or the mouse acting on a control. Positions are screen pixels, origin bottom left, y up.
struct PointerEvent {
    long long pointerId = 0;
    Vec2 screen{0};
    Vec2 local{0};  // in the widget's own frame: origin at its pivot, reference units
};

class WidgetPart : public engine::Component {
public:
    // The rectangle this part lives on (the Widget on its object), or null.
    Widget* GetWidget() const;

    // Adds this part's triangles to the draw list.
    virtual void Draw(WidgetDrawContext&) {}
    // Draws above everything else on the canvas (an open drop-down list).
    virtual void DrawOverlay(WidgetDrawContext&) {}
    // Brings dependent widgets up to date before layout (slider fill, caption texts, checkmarks).
    virtual void BeforeLayout(UiSystem&) {}
    // True when a pointer landing on this widget stops there (images, controls), false when it passes
    // through to what lies behind (text labels by default).
    virtual bool BlocksPointer() const { return false; }
    // True when a pointer anywhere on the canvas stops at this widget, not only inside its rectangle (a
    // modal window). Widgets drawn after it are still hit first.
    virtual bool CoversCanvas() const { return false; }
    // Controls receive pointer events; visuals do not.
    virtual bool IsControl() const { return false; }
    virtual bool IsInteractable() const { return true; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerDrag(const PointerEvent&) {}
    // `over` tells whether the pointer went up over this control.
    virtual void OnPointerUp(const PointerEvent&, bool /*over*/) {}
    // A press and release over the control (a tap or a click).
    virtual void OnTap(const PointerEvent&) {}
    // Colour the visuals on the same object are multiplied by (a pressed button darkens).
    virtual Vec4 Tint() const { return Vec4(1); }
};

}  // namespace engine::ui
