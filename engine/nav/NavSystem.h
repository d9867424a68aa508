// The navigation of the loaded scene, as an engine system: gets the navigation mesh when a scene with
// navigation agents loads (or when the first agent of a scene without any comes on) and moves every
// enabled NavAgent along its path once per frame (after the every-frame hooks, so agents act on the
// destinations game code set this frame).
//
// Where the mesh comes from, first that fits: the scene's shipped mesh, a file beside its scene file in
// the content folder ("scenes/training-range.navmesh", baked ahead by the content tools); the
// one kept in the data folder's "cache/navigation" under the scene's name; a fresh bake, which is then
// kept there. Each file is stamped with a key of the triangles and the bake settings it came from
// (NavSourceKey) and is used only when the key of the scene as it loads matches; a stale or damaged file
// is logged and passed over. The data folder rather than the content folder keeps the bakes because an
// installed game's content is read-only.
//
// A bake needed while a scene loads in the background runs on a worker thread, from a copy of the
// triangles: the frames go on and the load reports the bake's headway (LoadWorkPending) until the mesh
// is in. A load at once (LoadSceneNow) and the first agent of a scene without a mesh bake in place.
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
    // False: a scene with no shipped or kept mesh that fits gets none rather than a bake (for tools that
    // only read the stamps).
    bool bakeWhenMissing = true;
};

class NavSystem : public System {
public:
    NavSystem(Runtime& runtime, NavGeometrySource source, NavSystemSettings settings = {});
    ~NavSystem() override;

    // Gets the mesh again from the current geometry (after the level changed): from a file whose stamp
    // fits, else by a bake in place, which calls off one under way on the worker. On failure the error is
    // logged and the mesh in use stays. Agents keep their destinations and plan again.
    bool Rebake();
    const NavMesh& Mesh() const { return mesh_; }
    // The key (NavSourceKey) of the geometry and settings the mesh in use belongs to; 0 with no mesh.
    uint64_t SourceKey() const { return mesh_.IsBaked() ? sourceKey_ : 0; }
    // True while the loaded scene's mesh is baked on the worker.
    bool BakingInBackground() const { return pending_ != nullptr; }
    // Where the loaded scene's shipped mesh belongs (beside its scene file in the content folder); empty
    // for a scene that was not read from the content folder.
    std::string ShippedPath() const;
    // Compares the loaded scene's shipped mesh with its geometry now: empty when it fits or there is
    // none, else why it would be passed over (stale stamp, damage).
    std::string ShippedMeshProblem() const;
    const NavSystemSettings& Settings() const { return settings_; }
    size_t AgentCount() const { return agents_.size(); }

    // ---- System ----
    void OnSceneLoaded(Scene&) override;
    void OnSceneUnloading(Scene&) override;
    void AfterFrameHooks() override;
    bool LoadWorkPending(float& progress) override;

    // ---- used by NavAgent ----
    void Register(NavAgent& agent);
    void Unregister(NavAgent& agent);
    bool RequestDestination(NavAgent& agent);
    void ResetPath(NavAgent& agent);
    bool Warp(NavAgent& agent, Vec3 position);

    struct Crowd;
    struct PendingBake;

private:
    bool BakeNow();
    void Gather(std::vector<Vec3>& vertices, std::vector<int>& indices) const;
    void Install(NavMesh mesh, uint64_t key);
    void CollectBake();
    void CancelBake();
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
    uint64_t sourceKey_ = 0;
    std::unique_ptr<PendingBake> pending_;  // a bake running on the worker
    std::unique_ptr<Crowd> crowd_;
    std::vector<NavAgent*> agents_;
    bool bakeDue_ = false;  // this scene has not been baked or read from the cache yet
};

}  // namespace engine
