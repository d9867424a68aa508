// Scene-wide light and air: ambient light, the sky gradient behind everything, and distance fog that
// fades far geometry into the horizon colour. The first live one applies; defaults otherwise.
#pragma once

#include "engine/scene/Component.h"

namespace engine::render {

class Atmosphere : public Component {
public:
    Vec3 ambientColor{0.42f, 0.45f, 0.50f};
    Vec3 skyTopColor{0.30f, 0.48f, 0.72f};
    Vec3 skyHorizonColor{0.78f, 0.80f, 0.78f};
    Vec3 groundColor{0.36f, 0.37f, 0.32f};  // below the horizon
    Vec3 fogColor{0.74f, 0.76f, 0.74f};
    float fogStart = 60;  // metres
    float fogEnd = 900;
    bool fog = true;

    static void Describe(Describer<Atmosphere>& d) {
        d.Field("ambientColor", &Atmosphere::ambientColor)
            .Field("skyTopColor", &Atmosphere::skyTopColor)
            .Field("skyHorizonColor", &Atmosphere::skyHorizonColor)
            .Field("groundColor", &Atmosphere::groundColor)
            .Field("fogColor", &Atmosphere::fogColor)
            .Field("fogStart", &Atmosphere::fogStart)
            .Field("fogEnd", &Atmosphere::fogEnd)
            .Field("fog", &Atmosphere::fog);
    }
};

}  // namespace engine::render
