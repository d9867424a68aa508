// A capsule along one local axis: a cylinder with two hemispherical caps.
#pragma once

#include "engine/physics/Shape.h"

namespace engine {

class CapsuleShape : public Shape {
public:
    float radius = 0.5f;
    float height = 2;   // end to end, caps included; never less than twice the radius
    int direction = 1;  // the long axis: 0 = x, 1 = y, 2 = z

    static void Describe(Describer<CapsuleShape>& d) {
        DescribeShape(d);
        d.Field("radius", &CapsuleShape::radius)
            .Field("height", &CapsuleShape::height)
            .Field("direction", &CapsuleShape::direction);
    }
};

}  // namespace engine
