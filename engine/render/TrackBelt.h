// A tank track: copies of one link object laid along a closed spline through node objects, all moved
// together along the loop by a scroll position.
//
// On its first frame the belt makes as many copies of `link` as fit from distance 0 to the spline's
// length at `spacing` metres, as children of its own object. Every physics step it re-reads the nodes
// and puts link i at distance (scrollPosition + i * spacing), wrapped into the loop, with the spline's
// position and rotation there. Node positions and directions are taken in the belt's own frame: each
// node's forward axis gives its handle direction, its up axis the links' up.
#pragma once

#include <cmath>
#include <vector>

#include "engine/render/Spline.h"
#include "engine/scene/Component.h"

namespace engine::render {

class TrackBelt : public Component {
public:
    std::vector<Handle<SceneObject>> nodes;
    Handle<SceneObject> link;   // the link to copy
    float spacing = 1;          // metres between links
    float scrollPosition = 0;   // metres along the loop
    float handleLength = 0.3f;  // metres; 0 lays the belt in straight lines between nodes

    void SetScrollPosition(float v) { scrollPosition = v; }
    // Re-reads the nodes and places every link now.
    void Place();
    const Spline& Curve() const { return spline_; }
    const std::vector<Handle<SceneObject>>& Links() const { return links_; }
    int LinkCount() const { return static_cast<int>(links_.size()); }

    void OnFirstFrame() override;
    void OnPhysicsStep() override { Place(); }

    static void Describe(Describer<TrackBelt>& d) {
        d.Field("nodes", &TrackBelt::nodes)
            .Field("link", &TrackBelt::link)
            .Field("spacing", &TrackBelt::spacing)
            .Field("scrollPosition", &TrackBelt::scrollPosition)
            .Field("handleLength", &TrackBelt::handleLength);
        d.Method("SetScrollPosition", &TrackBelt::SetScrollPosition);
    }

private:
    void ReadNodes();
    Spline spline_;
    std::vector<Handle<SceneObject>> links_;
    bool laid_ = false;
    bool nodesMoved_ = true;    // the last ReadNodes changed the loop
    float placedScroll_ = NAN;  // the scroll the links were last placed at
    size_t placedLinks_ = 0;
};

}  // namespace engine::render
