// A sphere around the shape's centre.
#pragma once

#include "engine/physics/Shape.h"

namespace engine {

class SphereShape : public Shape {
public:
    float radius = 0.5f;  // metres, scaled by the largest axis of the object's scale

    static void Describe(Describer<SphereShape>& d) {
        DescribeShape(d);
        d.Field("radius", &SphereShape::radius);
    }
};

}  // namespace engine
