#include "engine/render/TrackBelt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace engine::render {

void TrackBelt::ReadNodes() {
    SceneObject& self = Object();
    Quat inv = glm::inverse(self.Rotation());
    std::vector<SplineNode> out;
    out.reserve(nodes.size());
    for (const Handle<SceneObject>& h : nodes) {
        SceneObject* n = h.Get();
        if (!n) continue;  // a destroyed node drops out of the loop
        SplineNode sn;
        sn.position = self.WorldToLocal(n->Position());
        Quat r = inv * n->Rotation();
        sn.handle = r * engine::Forward() * handleLength;
        sn.up = r * engine::Up();
        out.push_back(sn);
    }
    // Most steps the nodes stand where they stood (a belt moves by its scroll); the arc-length table is
    // only rebuilt when they moved.
    // Rounding in the world-to-belt round trip of a moving hull must not count as a move.
    auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-4f; };
    auto same = [&](const SplineNode& a, const SplineNode& b) {
        return near(a.position, b.position) && near(a.handle, b.handle) && near(a.up, b.up);
    };
    const auto& now = spline_.Nodes();
    if (now.size() == out.size() && std::equal(now.begin(), now.end(), out.begin(), same)) {
        nodesMoved_ = false;
        return;
    }
    nodesMoved_ = true;
    spline_.SetNodes(std::move(out));
}

void TrackBelt::OnFirstFrame() {
    ReadNodes();
    if (laid_) return;
    laid_ = true;
    SceneObject* original = link.Get();
    if (!original) {
        log::Warning("track belt \"" + Object().Name() + "\" has no link object to lay");
        return;
    }
    if (!(spacing > 0)) {
        log::Warning("track belt \"" + Object().Name() + "\" has a spacing of " + std::to_string(spacing) +
                     "; it needs a positive spacing");
        return;
    }
    float length = spline_.Length();
    // Distances 0, spacing, 2 spacing ... while still short of the full loop (which is distance 0 again).
    int count = static_cast<int>(std::ceil(length / spacing - 1e-4f));
    for (int i = 0; i < count; ++i) {
        SceneObject* copy = GetScene().Clone(*original, Object().Position(), Object().Rotation(), &Object());
        if (!copy) break;
        copy->SetName(original->Name() + " " + std::to_string(i));
        copy->SetActive(true);
        links_.push_back(copy->Self());
    }
    Place();
}

void TrackBelt::Place() {
    ReadNodes();
    float length = spline_.Length();
    if (length <= 0) return;
    // A belt whose loop and scroll are as they were keeps its links where they are.
    if (!nodesMoved_ && placedScroll_ == scrollPosition && placedLinks_ == links_.size()) return;
    placedScroll_ = scrollPosition;
    placedLinks_ = links_.size();
    for (size_t i = 0; i < links_.size(); ++i) {
        SceneObject* l = links_[i].Get();
        if (!l) continue;
        SplinePose p = spline_.At(scrollPosition + static_cast<float>(i) * spacing);
        l->SetLocalPosition(p.position);
        l->SetLocalRotation(p.rotation);
    }
}

}  // namespace engine::render
