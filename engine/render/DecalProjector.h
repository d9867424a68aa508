// A mark laid on the surface in front of it (blood, scorch, a vehicle's emblem). The projector sits just
// off the surface and looks into it along its +z; the mark is a `size.x` by `size.y` rectangle across
// that axis, drawn over whatever lies within `size.z` metres behind the projector's plane.
#pragma once

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine::render {

class DecalProjector : public Component {
public:
    Material material = DefaultMaterial();
    Vec3 size{1, 1, 0.5f};
    bool round = true;  // a soft disc rather than the full rectangle (for untextured marks)

    void SetMaterial(const Material& m) { material = m; }
    void SetColor(Vec4 color) { material.color = color; }

    static Material DefaultMaterial() {
        Material m;
        m.color = {0.25f, 0.02f, 0.02f, 0.9f};
        m.castShadows = false;
        return m;
    }

    static void Describe(Describer<DecalProjector>& d) {
        d.Field("material", &DecalProjector::material)
            .Field("size", &DecalProjector::size)
            .Field("round", &DecalProjector::round);
    }
};

}  // namespace engine::render
