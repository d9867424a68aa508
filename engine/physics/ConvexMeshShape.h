// The convex hull of a point cloud in the object's frame; usable on moving bodies.
#pragma once

#include <vector>

#include "engine/physics/Shape.h"

namespace engine {

class ConvexMeshShape : public Shape {
public:
    std::vector<Vec3> points;  // local space; fewer than four points make no shape

    static void Describe(Describer<ConvexMeshShape>& d) {
        DescribeShape(d);
        d.Field("points", &ConvexMeshShape::points);
    }
};

}  // namespace engine
