#include "engine/ui/Widget.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"

namespace engine::ui {

void Widget::Describe(engine::Describer<Widget>& d) {
    d.Field("anchorMin", &Widget::anchorMin)
        .Field("anchorMax", &Widget::anchorMax)
        .Field("pivot", &Widget::pivot)
        .Field("position", &Widget::position)
        .Field("size", &Widget::size);
}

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
    for (auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Vec4(lo, hi - lo);
}

bool Widget::ContainsScreenPoint(Vec2 screen) const {
    if (!laidOut_) return false;
    Vec2 l = ScreenToLocal(screen);
    return l.x >= localMin_.x && l.x <= localMax_.x && l.y >= localMin_.y && l.y <= localMax_.y;
}

}  // namespace engine::ui
