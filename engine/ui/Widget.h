// A widget's rectangle: anchored to its parent widget's rectangle (or the canvas) so layouts scale with
// the screen. Sizes and positions are in the canvas's reference units (pixels at the reference resolution).
//
// The anchors are fractions of the parent rectangle. With both anchors at one point the widget keeps the
// size `size`; with the anchors apart it stretches with the parent and `size` is added to the anchored span
// (size (0, 0) fills the span exactly). `position` moves the pivot away from its anchored place. The
// object's local z rotation and x/y scale turn and scale the widget about its pivot.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine::ui {

class Canvas;

class Widget : public engine::Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};

    static void Describe(engine::Describer<Widget>& d);

    // Convenience for code that builds layouts: stretch over the parent with margins (left, bottom,
    // right, top) in reference units.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Fixed size at an anchor point (both anchors and the pivot there).
    void Place(Vec2 anchor, Vec2 offset, Vec2 widgetSize);

    // ---- results of the last layout ----
    bool LaidOut() const { return laidOut_; }
    bool OnScreen() const { return laidOut_ && screenSpace_; }
    Canvas* GetCanvas() const { return canvas_; }
    Widget* ParentWidget() const { return parentWidget_; }
    // The rectangle in the widget's own frame (origin at the pivot).
    Vec2 LocalMin() const { return localMin_; }
    Vec2 LocalMax() const { return localMax_; }
    Vec2 LocalSize() const { return localMax_ - localMin_; }
    // Own frame -> screen pixels (origin bottom left, y up); for world canvases, canvas units.
    const Mat3& ToScreen() const { return toScreen_; }
    Vec2 LocalToScreen(Vec2 local) const;
    Vec2 ScreenToLocal(Vec2 screen) const;
    // A screen point in the parent's frame relative to this widget's anchored reference point, i.e. the
    // `position` that would put the pivot there.
    Vec2 ScreenToPosition(Vec2 screen) const;
    Vec2 ScreenCentre() const;
    // Axis-aligned screen bounds: x, y (bottom left), width, height.
    Vec4 ScreenRect() const;
    bool ContainsScreenPoint(Vec2 screen) const;
    // Pixels per reference unit along x after every scale (fonts rasterise at this size).
    float PixelScale() const { return pixelScale_; }

private:
    friend class UiSystem;
    bool laidOut_ = false;
    uint64_t layoutPass_ = 0;  // the layout pass that last reached this widget
    bool screenSpace_ = false;
    Canvas* canvas_ = nullptr;
    Widget* parentWidget_ = nullptr;
    Vec2 localMin_{0}, localMax_{0};
    Mat3 toScreen_{1};
    Mat3 parentToScreen_{1};
    Vec2 anchorReference_{0};  // in the parent's frame
    float pixelScale_ = 1;
};

// A widget turns in the screen plane by its object's local z rotation, composed down from its canvas. These
// read and set that on-screen angle (degrees, counter-clockwise) whatever the object hangs under, so a HUD
// carried by a moving drone can still hold an image at a fixed angle on screen.
float CanvasAngle(const SceneObject& object);
void SetCanvasAngle(SceneObject& object, float degrees);

}  // namespace engine::ui
