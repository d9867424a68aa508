#include "engine/ui/Canvas.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/SceneObject.h"

namespace engine::ui {

void Canvas::Describe(engine::Describer<Canvas>& d) {
    d.Field("worldSpace", &Canvas::worldSpace)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("heightWeight", &Canvas::heightWeight)
        .Field("sortOrder", &Canvas::sortOrder)
        .Field("size", &Canvas::size)
        .Field("pivot", &Canvas::pivot)
        .Field("metresPerUnit", &Canvas::metresPerUnit);
}

float Canvas::ScaleFactor(Vec2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Blending in log space keeps the scale symmetric: half way between x2 and x0.5 is x1.
    float w = std::log2(screen.x / referenceResolution.x);
    float h = std::log2(screen.y / referenceResolution.y);
    float t = Clamp01(heightWeight);
    return std::exp2(w + (h - w) * t);
}

Mat4 Canvas::WorldMatrix() const {
    Mat4 m = Object().WorldMatrix();
    m = glm::scale(m, Vec3(metresPerUnit, metresPerUnit, metresPerUnit));
    // Draw lists run y down from the top left; the canvas's own frame runs y up from its pivot.
    m = glm::translate(m, Vec3(-pivot.x * size.x, (1 - pivot.y) * size.y, 0));
    m = glm::scale(m, Vec3(1, -1, 1));
    return m;
}

}  // namespace engine::ui
