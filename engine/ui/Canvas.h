// The root of a tree of widgets. A screen canvas covers the screen and scales its reference resolution
// to the screen; a world canvas is a flat rectangle in the scene (labels over vehicles, cockpit screens)
// that the renderer draws with the canvas object's world matrix.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine::ui {

class Canvas : public engine::Component {
public:
    bool worldSpace = false;
    // Screen canvases: widgets are laid out in units of this resolution, then scaled to the screen by
    // a blend of the width and height ratios (0: follow the width, 1: follow the height).
    Vec2 referenceResolution{1920, 1080};
    float heightWeight = 0.5f;
    int sortOrder = 0;  // higher draws on top (and is hit first)
    // World canvases: size in canvas units, the pivot on the object's origin, and metres per unit.
    Vec2 size{400, 100};
    Vec2 pivot{0.5f, 0.5f};
    float metresPerUnit = 0.01f;

    static void Describe(engine::Describer<Canvas>& d);

    // Reference units -> screen pixels for a screen of this size.
    float ScaleFactor(Vec2 screen) const;
    // World canvases: canvas draw-list coordinates (units, origin top left, y down) -> world.
    Mat4 WorldMatrix() const;
};

}  // namespace engine::ui
