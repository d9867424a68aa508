/*
 * Converts points between a widget's own frame, its parent's frame and the screen, and offers
 * shorthands for setting its anchors. The conversions rest on matrices and a local rectangle that
 * this code only reads, so they describe the last layout, not fields changed since. The angle
 * functions at the end work on object rotations instead and need no layout.
 */
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

void Widget::Describe(engine::Describer<Widget>& d) {
    d.Field("anchorMin", &Widget::anchorMin)
        .Field("anchorMax", &Widget::anchorMax)
        .Field("pivot", &Widget::pivot)
        .Field("position", &Widget::position)
        .Field("size", &Widget::size);
}

// With the pivot centred, unequal margins have to shift the position by half their difference. On
// a parent 200 wide, left 10 and right 30 give size.x -40 and position.x -10: 160 wide, from 10 to
// 170.
void Widget::Stretch(float left, float bottom, float right, float top) {
    anchorMin = Vec2(0, 0);
    anchorMax = Vec2(1, 1);
    pivot = Vec2(0.5f, 0.5f);
    size = Vec2(-(left + right), -(bottom + top));
    position = Vec2((left - right) * 0.5f, (bottom - top) * 0.5f);
}

void Widget::Place(Vec2 anchor, Vec2 offset, Vec2 widgetSize) {
    anchorMin = anchorMax = pivot = anchor;
    position = offset;
    size = widgetSize;
}

Vec2 Widget::LocalToScreen(Vec2 local) const {
    Vec3 p = toScreen_ * Vec3(local, 1);
    return Vec2(p.x, p.y);
}

Vec2 Widget::ScreenToLocal(Vec2 screen) const {
    Vec3 p = glm::inverse(toScreen_) * Vec3(screen, 1);
    return Vec2(p.x, p.y);
}

Vec2 Widget::ScreenToPosition(Vec2 screen) const {
    Vec3 p = glm::inverse(parentToScreen_) * Vec3(screen, 1);
    return Vec2(p.x, p.y) - anchorReference_;
}

Vec2 Widget::ScreenCentre() const {
    return LocalToScreen((localMin_ + localMax_) * 0.5f);
}

Vec4 Widget::ScreenRect() const {
    Vec2 c[4] = {LocalToScreen(localMin_), LocalToScreen({localMax_.x, localMin_.y}),
                 LocalToScreen(localMax_), LocalToScreen({localMin_.x, localMax_.y})};
    Vec2 lo = c[0], hi = c[0];
    // Once the widget is turned, any corner can be the extreme one.
    for (auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Vec4(lo, hi - lo);
}

bool Widget::ContainsScreenPoint(Vec2 screen) const {
    if (!laidOut_) return false;
    // Testing in the widget's own frame keeps a turned widget's hit area exact; the edges count as
    // inside.
    Vec2 l = ScreenToLocal(screen);
    return l.x >= localMin_.x && l.x <= localMax_.x && l.y >= localMin_.y && l.y <= localMax_.y;
}

namespace {
// Sum of the local z angles of the parents of `object` below its canvas.
float ParentCanvasAngle(const SceneObject& object) {
    float sum = 0;
    for (const SceneObject* p = object.Parent(); p && !p->Get<Canvas>(); p = p->Parent())
        sum += EulerFromQuat(p->LocalRotation()).z;
    return sum;
}
}  // namespace

float CanvasAngle(const SceneObject& object) {
    float a = ParentCanvasAngle(object) + EulerFromQuat(object.LocalRotation()).z;
    // fmod keeps the sign, so -30 stays -30 and is then lifted to 330.
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

void SetCanvasAngle(SceneObject& object, float degrees) {
    // With the parents at 30, a wanted angle of 0 gives a local z of -30; x and y rotation become
    // 0.
    object.SetLocalRotation(QuatFromEuler(Vec3(0, 0, degrees - ParentCanvasAngle(object))));
}

}  // namespace engine::ui
