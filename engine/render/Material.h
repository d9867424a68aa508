// How a surface is shaded: a base colour (multiplied with the vertex colours when asked), an optional
// texture (PNG, path relative to the content folder), and an emissive colour added after lighting.
#pragma once

#include <string>

#include "engine/scene/Reflection.h"

namespace engine::render {

struct Material {
    Vec4 color{1};
    bool vertexColors = true;
    std::string texture;  // empty: none
    Vec3 emissive{0};     // linear, added to the lit colour; fire and screens glow with it
    bool unlit = false;   // skips the sun and shadows (sky props, markers)
    bool castShadows = true;

    bool operator==(const Material&) const = default;

    static void Describe(Describer<Material>& d) {
        d.Field("color", &Material::color)
            .Field("vertexColors", &Material::vertexColors)
            .Field("texture", &Material::texture)
            .Field("emissive", &Material::emissive)
            .Field("unlit", &Material::unlit)
            .Field("castShadows", &Material::castShadows);
    }
};

}  // namespace engine::render
