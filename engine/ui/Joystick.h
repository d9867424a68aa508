// The on-screen stick: two axes in [-1, 1] from a finger (or the mouse) dragging the handle away from
// the centre, from a game controller stick, or on desktop from keys (WASD and the arrow keys unless the
// scene names others). Letting go centres it. Snapping turns an axis into -1, 0 or 1 by the direction
// the stick points, so a nearly vertical push gives no sideways value.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/ui/WidgetPart.h"

namespace engine::ui {

class Joystick : public WidgetPart {
public:
    // The readings after snapping; written every frame.
    float horizontal = 0;
    float vertical = 0;
    bool snapX = false;
    bool snapY = false;
    float deadZone = 0;          // pushes shorter than this (fraction of the range) read as zero
    float handleRange = 1;       // how far the handle travels, as a fraction of the widget's half size
    Handle<SceneObject> handle;  // a widget moved with the stick
    bool useKeys = true;
    std::vector<std::string> upKeys{"W", "Up"};
    std::vector<std::string> downKeys{"S", "Down"};
    std::vector<std::string> leftKeys{"A", "Left"};
    std::vector<std::string> rightKeys{"D", "Right"};
    int controllerStick = -1;  // 0 or 1: the game controller stick that drives it; -1 none

    static void Describe(engine::Describer<Joystick>& d);

    float Horizontal() const { return horizontal; }
    float Vertical() const { return vertical; }
    // The stick before snapping.
    Vec2 RawInput() const { return input_; }
    // Centres the handle and zeroes the input (a finger still down moves it again when it moves).
    void ResetJoystick();
    // Sets the raw input as a finger would (tests, replays); clamped to the unit circle.
    void SetInput(Vec2 v);

    // Called by the UI system once per frame after the pointers.
    void UpdateFromDevices(class UiSystem& ui);
    void BeforeLayout(UiSystem&) override;
    bool BlocksPointer() const override { return true; }
    bool IsControl() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent&, bool) override;

private:
    void FromPointer(const PointerEvent& e);
    void Publish();
    Vec2 input_{0};
    long long pointer_ = 0;
    bool held_ = false;
};

// The stick's snapping rule for one axis: 0 stays 0; otherwise the axis reads 0 when the stick points
// within 22.5 degrees of the other axis, else -1 or 1 by its sign.
float SnapAxis(float value, Vec2 input, bool horizontalAxis);

}  // namespace engine::ui
