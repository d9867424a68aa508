// The navigation of the loaded scene, as an engine system: bakes the navigation mesh when a scene
// with navigation agents loads (or when the first agent of a scene without any comes on) and moves every
// enabled NavAgent along its path once per frame (after the every-frame hooks, so agents act on the
// destinations game code set this frame).
//
// With a data folder, each bake is kept in its "cache/navigation" folder under the scene's name, stamped
// with a key of the triangles and the bake settings it came from. A later load of the same scene whose
// key matches reads the mesh back instead of baking; a file that is damaged or was baked from other
// geometry or settings is logged, ignored and replaced by a fresh bake. The data folder rather than the
// content folder holds these files because an installed game's content is read-only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavBakeSettings.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Runtime.h"

namespace engine {

class NavAgent;

// Supplies the level triangles to bake from (world space, y up, three indices per triangle).
using NavGeometrySource =
    std::function<void(Runtime&, std::vector<Vec3>& vertices, std::vector<int>& indices)>;

struct NavSystemSettings {
    NavBakeSettings bake;
    int maxAgents = 512;
};

class NavSystem : public System {
public:
    NavSystem(Runtime& runtime, NavGeometrySource source, NavSystemSettings settings = {});
    ~NavSystem() override;

    // Bakes again from the current geometry (after the level changed). On failure the error is logged
    // and the mesh in use stays. Agents keep their destinations and plan again.
    bool Rebake();
    const NavMesh& Mesh() const { return mesh_; }
    const NavSystemSettings& Settings() const { return settings_; }
    size_t AgentCount() const { return agents_.size(); }

    // ---- System ----
    void OnSceneLoaded(Scene&) override;
    void OnSceneUnloading(Scene&) override;
    void AfterFrameHooks() override;

    // ---- used by NavAgent ----
    void Register(NavAgent& agent);
    void Unregister(NavAgent& agent);
    bool RequestDestination(NavAgent& agent);
    void ResetPath(NavAgent& agent);
    bool Warp(NavAgent& agent, Vec3 position);

    struct Crowd;

private:
    bool BakeNow();
    std::string CachePath() const;
    void ResetCrowd();
    void Join(NavAgent& agent);
    void Leave(NavAgent& agent);
    bool HandToCrowd(NavAgent& agent);
    void Update(float dt);
    void ReadBack(NavAgent& agent, float dt);

    Runtime& runtime_;
    NavGeometrySource source_;
    NavSystemSettings settings_;
    NavMesh mesh_;
    std::unique_ptr<Crowd> crowd_;
    std::vector<NavAgent*> agents_;
    bool bakeDue_ = false;  // this scene has not been baked or read from the cache yet
};

}  // namespace engine
