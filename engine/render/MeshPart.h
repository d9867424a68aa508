// One primitive of a composed model, as a row of scene data:
//   {"shape": "box", "size": [3.2, 1, 6.8], "position": [0, 0.9, 0], "rotation": [0, 0, 0],
//    "color": "#4b5320"}
#pragma once

#include <string>

#include "engine/scene/Reflection.h"

namespace engine::render {

struct MeshPart {
    std::string shape = "box";  // box, sphere, dome, cylinder, cone, capsule, plane
    Vec3 size{1};               // metres; cylinders, cones and capsules stand along y
    Vec3 position{0};           // in the object's frame
    Vec3 rotation{0};           // Euler degrees
    Vec4 color{1};
    int segments = 10;  // around the axis of round shapes

    bool operator==(const MeshPart&) const = default;

    static void Describe(Describer<MeshPart>& d) {
        d.Field("shape", &MeshPart::shape)
            .Field("size", &MeshPart::size)
            .Field("position", &MeshPart::position)
            .Field("rotation", &MeshPart::rotation)
            .Field("color", &MeshPart::color)
            .Field("segments", &MeshPart::segments);
    }
};

}  // namespace engine::render
