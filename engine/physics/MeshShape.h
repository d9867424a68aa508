// A triangle mesh (concave) for static scenery. On a rigid body it moves with the body but, like every
// concave shape, only kinematic bodies should carry one.
#pragma once

#include <vector>

#include "engine/physics/Shape.h"

namespace engine {

class MeshShape : public Shape {
public:
    std::vector<Vec3> vertices;  // local space
    std::vector<int> indices;    // three per triangle; triangles naming missing vertices are skipped

    static void Describe(Describer<MeshShape>& d) {
        DescribeShape(d);
        d.Field("vertices", &MeshShape::vertices).Field("indices", &MeshShape::indices);
    }
};

}  // namespace engine
