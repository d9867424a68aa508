// A closed curve through nodes: cubic Bezier segments whose handles run along each node's direction.
// Positions along it are measured by arc length, so equal distances give equally spaced points.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine::render {

struct SplineNode {
    Vec3 position{0};
    Vec3 handle{0, 0, 0.3f};  // from the node toward the next one; zero makes a sharp corner
    Vec3 up{0, 1, 0};
};

struct SplinePose {
    Vec3 position{0};
    Quat rotation = Identity();  // +z along the curve, +y toward the nodes' up
};

class Spline {
public:
    void SetNodes(std::vector<SplineNode> nodes);
    const std::vector<SplineNode>& Nodes() const { return nodes_; }
    float Length() const { return table_.empty() ? 0 : table_.back().distance; }
    // The pose at a distance along the loop, wrapped into [0, length).
    SplinePose At(float distance) const;

private:
    Vec3 Point(size_t segment, float t) const;
    Vec3 Tangent(size_t segment, float t) const;
    struct Sample {
        float distance;
        size_t segment;
        float t;
    };
    std::vector<SplineNode> nodes_;
    std::vector<Sample> table_;
};

}  // namespace engine::render
