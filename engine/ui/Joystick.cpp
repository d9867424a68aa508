/*
 * Turns finger, controller, key or scripted input into two axis readings and moves the handle
 * widget to match. Each source writes the raw stick to input_, and Publish then derives horizontal
 * and vertical from it, so input_ should not change without a Publish after it. Pointer events act
 * at once; UpdateFromDevices follows each frame and leaves a held stick alone unless a script
 * drives it. BeforeLayout only shows the result.
 */
#include "engine/ui/Joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

void Joystick::Describe(engine::Describer<Joystick>& d) {
    d.Field("horizontal", &Joystick::horizontal)
        .Field("vertical", &Joystick::vertical)
        .Field("snapX", &Joystick::snapX)
        .Field("snapY", &Joystick::snapY)
        .Field("deadZone", &Joystick::deadZone)
        .Field("handleRange", &Joystick::handleRange)
        .Field("handle", &Joystick::handle)
        .Field("useKeys", &Joystick::useKeys)
        .Field("upKeys", &Joystick::upKeys)
        .Field("downKeys", &Joystick::downKeys)
        .Field("leftKeys", &Joystick::leftKeys)
        .Field("rightKeys", &Joystick::rightKeys)
        .Field("controllerStick", &Joystick::controllerStick);
    d.Method("ResetJoystick", &Joystick::ResetJoystick);
}

float SnapAxis(float value, Vec2 input, bool horizontalAxis) {
    if (value == 0) return 0;
    float len = glm::length(input);
    // The direction of a zero vector is undefined, and the division below needs a length.
    if (len <= 0) return 0;
    // Angle from straight up, 0..180.
    float angle = std::acos(std::clamp(input.y / len, -1.0f, 1.0f)) * kRadToDeg;
    if (horizontalAxis) {
        if (angle < 22.5f || angle > 157.5f) return 0;
    } else {
        if (angle > 67.5f && angle < 112.5f) return 0;
    }
    return value > 0 ? 1.0f : -1.0f;
}

void Joystick::SetInput(Vec2 v) {
    float len = glm::length(v);
    if (len > 1) v /= len;
    // Nothing is rescaled past the dead zone: with deadZone 0.2 a push of 0.25 still reads 0.25.
    if (len < deadZone) v = Vec2(0);
    input_ = v;
    Publish();
}

void Joystick::ResetJoystick() {
    input_ = Vec2(0);
    Publish();
}

void Joystick::Publish() {
    horizontal = snapX ? SnapAxis(input_.x, input_, true) : input_.x;
    vertical = snapY ? SnapAxis(input_.y, input_, false) : input_.y;
}

void Joystick::FromPointer(const PointerEvent& e) {
    Widget* w = GetWidget();
    if (!w) return;
    Vec2 centre = (w->LocalMin() + w->LocalMax()) * 0.5f;
    // A 200 by 100 widget with handleRange 0.8 has a radius of 40, so a finger 20 right of the
    // centre gives x = 0.5. The lower bound keeps the division valid for an empty widget.
    float radius = std::max(1e-3f, std::min(w->LocalSize().x, w->LocalSize().y) * 0.5f * handleRange);
    SetInput((e.local - centre) / radius);
}

void Joystick::OnPointerDown(const PointerEvent& e) {
    // The latest press takes the stick; drags and releases of other pointers are then ignored.
    pointer_ = e.pointerId;
    held_ = true;
    FromPointer(e);
}

void Joystick::OnPointerDrag(const PointerEvent& e) {
    if (held_ && e.pointerId == pointer_) FromPointer(e);
}

void Joystick::OnPointerUp(const PointerEvent& e, bool) {
    if (!held_ || e.pointerId != pointer_) return;
    held_ = false;
    ResetJoystick();
}

void Joystick::UpdateFromDevices(UiSystem& ui) {
    input::InputSystem* in = ui.Input();
    if (!in) return;
    // A scripted value wins even over a held finger.
    if (auto scripted = in->ScriptedJoystick(Object().Path())) {
        SetInput(*scripted);
        return;
    }
    if (held_) return;  // the finger decides
    Vec2 v(0);
    if (controllerStick >= 0) v = in->ControllerStick(controllerStick);
    // Keys count only while the controller stick reads exactly zero. With no key down v stays
    // zero, which centres the stick.
    if (useKeys && v == Vec2(0)) {
        auto any = [&](const std::vector<std::string>& keys) {
            return std::any_of(keys.begin(), keys.end(),
                               [&](const std::string& k) { return in->KeyHeld(k); });
        };
        v.x = (any(rightKeys) ? 1.0f : 0.0f) - (any(leftKeys) ? 1.0f : 0.0f);
        v.y = (any(upKeys) ? 1.0f : 0.0f) - (any(downKeys) ? 1.0f : 0.0f);
        // Keys reach the corners of the square: a diagonal is full throttle and full yaw at once.
        input_ = v;
        Publish();
        return;
    }
    SetInput(v);
}

void Joystick::BeforeLayout(UiSystem&) {
    SceneObject* h = handle.Get();
    Widget* w = GetWidget();
    if (!h || !w) return;
    if (Widget* hw = h->Get<Widget>()) {
        float radius = std::min(w->size.x, w->size.y) * 0.5f * handleRange;
        // With differing anchors the laid-out size replaces w->size, once a layout has run.
        if (w->anchorMin != w->anchorMax && w->LaidOut())
            radius = std::min(w->LocalSize().x, w->LocalSize().y) * 0.5f * handleRange;
        Vec2 shown = input_;
        // Only the drawn handle is held to the circle; the keys' (1, 1) stays in input_.
        if (glm::length(shown) > 1) shown = glm::normalize(shown);
        hw->anchorMin = hw->anchorMax = Vec2(0.5f);
        hw->position = shown * radius;
    }
}

}  // namespace engine::ui
