// A path over the navigation mesh as the corners a walker turns at, world space.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class NavPathStatus {
    Complete,  // ends at the destination
    Partial,   // the destination cannot be reached; ends at the closest reachable point
    Invalid,   // no path: the start or the destination is off the mesh, or there is no mesh
};

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;  // start first, end last

    // Length along the corners in metres; 0 for fewer than two corners.
    float Length() const {
        float sum = 0;
        for (size_t i = 1; i < corners.size(); ++i)
            sum += glm::distance(corners[i - 1], corners[i]);
        return sum;
    }
};

}  // namespace engine
