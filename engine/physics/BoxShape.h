// An axis-aligned box in its object's frame.
#pragma once

#include "engine/physics/Shape.h"

namespace engine {

class BoxShape : public Shape {
public:
    Vec3 size{1};  // full extents in metres, before the object's scale

    static void Describe(Describer<BoxShape>& d) {
        DescribeShape(d);
        d.Field("size", &BoxShape::size);
    }
};

}  // namespace engine
