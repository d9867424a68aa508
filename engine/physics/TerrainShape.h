// A height field: a grid of heights over the object's local x/z plane, starting at the object's origin
// and spanning size.x by size.z metres.
#pragma once

#include <vector>

#include "engine/physics/Shape.h"

namespace engine {

class TerrainShape : public Shape {
public:
    int samplesX = 2;      // grid points along x (at least 2)
    int samplesZ = 2;      // grid points along z (at least 2)
    Vec3 size{10, 1, 10};  // x and z: extent in metres; y: multiplies every height
    // samplesX * samplesZ heights, row by row: index = z * samplesX + x. Missing values read as 0.
    std::vector<float> heights;

    // The terrain's height (world y) below a world point; the object's own height when outside the grid.
    float HeightAt(Vec3 worldPoint) const;

    static void Describe(Describer<TerrainShape>& d) {
        DescribeShape(d);
        d.Field("samplesX", &TerrainShape::samplesX)
            .Field("samplesZ", &TerrainShape::samplesZ)
            .Field("size", &TerrainShape::size)
            .Field("heights", &TerrainShape::heights);
    }
};

}  // namespace engine
