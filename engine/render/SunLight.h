// The scene's directional sun: it shines along its object's +z. The first live one lights the scene;
// without one a warm default sun stands in the south-west sky.
#pragma once

#include "engine/scene/Component.h"

namespace engine::render {

class SunLight : public Component {
public:
    Vec3 color{1.0f, 0.95f, 0.85f};
    float intensity = 1.1f;
    bool shadows = true;
    float shadowDistance = 120;   // metres around the camera that receive shadows
    float shadowSoftness = 1.5f;  // filter radius in shadow-map texels

    static void Describe(Describer<SunLight>& d) {
        d.Field("color", &SunLight::color)
            .Field("intensity", &SunLight::intensity)
            .Field("shadows", &SunLight::shadows)
            .Field("shadowDistance", &SunLight::shadowDistance)
            .Field("shadowSoftness", &SunLight::shadowSoftness);
    }
};

}  // namespace engine::render
