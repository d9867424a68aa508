/*
 * Turns a distance along a closed Bezier loop into a position and rotation. SetNodes walks the
 * segments and records the running chord length in table_; At searches that table, interpolates
 * the curve parameter between two samples and evaluates Point and Tangent there. With fewer than
 * two nodes the table stays empty and the length is 0.
 */
#include "engine/render/Spline.h"

#include <algorithm>

namespace engine::render {

namespace {
constexpr int kSamplesPerSegment = 32;
}

void Spline::SetNodes(std::vector<SplineNode> nodes) {
    nodes_ = std::move(nodes);
    table_.clear();
    if (nodes_.size() < 2) return;
    float total = 0;
    // One entry at distance 0, then 32 per segment: 4 nodes give 129. Each later segment's start
    // is the previous one's end, so it is not stored twice.
    table_.push_back({0, 0, 0});
    for (size_t s = 0; s < nodes_.size(); ++s) {
        Vec3 prev = Point(s, 0);
        for (int i = 1; i <= kSamplesPerSegment; ++i) {
            float t = static_cast<float>(i) / kSamplesPerSegment;
            Vec3 p = Point(s, t);
            total += glm::length(p - prev);
            prev = p;
            table_.push_back({total, s, t});
        }
    }
}

Vec3 Spline::Point(size_t s, float t) const {
    const SplineNode& a = nodes_[s];
    // The modulo joins the last node back to the first.
    const SplineNode& b = nodes_[(s + 1) % nodes_.size()];
    Vec3 p0 = a.position, p1 = a.position + a.handle, p2 = b.position - b.handle, p3 = b.position;
    float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

Vec3 Spline::Tangent(size_t s, float t) const {
    const SplineNode& a = nodes_[s];
    const SplineNode& b = nodes_[(s + 1) % nodes_.size()];
    Vec3 p0 = a.position, p1 = a.position + a.handle, p2 = b.position - b.handle, p3 = b.position;
    float u = 1 - t;
    Vec3 d = 3 * u * u * (p1 - p0) + 6 * u * t * (p2 - p1) + 3 * t * t * (p3 - p2);
    // With short handles the derivative vanishes at the ends; the chord still says where the belt goes.
    if (glm::length(d) < 1e-5f) d = p3 - p0;
    return SafeNormalize(d);
}

SplinePose Spline::At(float distance) const {
    SplinePose pose;
    if (table_.size() < 2) {
        if (!nodes_.empty()) pose.position = nodes_.front().position;
        return pose;
    }
    float len = Length();
    float d = len > 0 ? Repeat(distance, len) : 0;
    auto it = std::upper_bound(table_.begin(), table_.end(), d,
                               [](float v, const Sample& s) { return v < s.distance; });
    // Both clamps keep hi and the entry before it inside the table.
    if (it == table_.end()) it = table_.end() - 1;
    if (it == table_.begin()) it = table_.begin() + 1;
    const Sample& hi = *it;
    const Sample& lo = *(it - 1);
    float span = hi.distance - lo.distance;
    float k = span > 0 ? (d - lo.distance) / span : 0;
    size_t seg = hi.segment;
    // When lo closes the previous segment its t is 1, which means 0 here: halfway to hi.t = 1/32
    // gives t = 1/64.
    float t0 = lo.segment == seg ? lo.t : 0;
    float t = t0 + (hi.t - t0) * k;
    pose.position = Point(seg, t);
    const SplineNode& a = nodes_[seg];
    const SplineNode& b = nodes_[(seg + 1) % nodes_.size()];
    Vec3 up = SafeNormalize(glm::mix(a.up, b.up, t));
    // Opposite ups cancel out halfway, leaving no direction to normalise.
    if (glm::length(up) < 0.5f) up = Up();
    pose.rotation = LookRotation(Tangent(seg, t), up);
    return pose;
}

}  // namespace engine::render
