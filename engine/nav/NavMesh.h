// A baked navigation mesh: the walkable surface of a level for one size of walker, and path queries
// over it. Baked from plain triangles so it does not care where the level geometry came from.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavBakeSettings.h"
#include "engine/nav/NavPath.h"

namespace engine {

// A bake's headway as another thread sees it, and a way to call it off: the bake counts the tiles it has
// built against the tiles it will build, and stops at the next tile once `cancel` is set (it then fails
// with "called off").
struct NavBakeProgress {
    std::atomic<int> tilesDone{0};
    std::atomic<int> tilesTotal{0};
    std::atomic<bool> cancel{false};
    // 0 before the bake has counted its tiles, 1 when every tile is built.
    float Fraction() const {
        const int total = tilesTotal.load();
        return total > 0 ? static_cast<float>(tilesDone.load()) / static_cast<float>(total) : 0.0f;
    }
};

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Bakes from triangles in world space (y up), three indices per triangle. Closed solids are wound
    // with cross(b - a, c - a) pointing out of the solid, so their insides are known to be solid; a lone
    // surface may be wound either way. Returns
    // false on bad input, on empty input or when the build fails: LastError() says why and the mesh
    // baked before (if any) stays in use. A bake touches nothing but its inputs and this mesh, so it may
    // run on any thread; `progress` (optional) reports it to another one. Its tiles are built on
    // `threads` threads, the calling one among them (0: NavBakeThreads()); the mesh is the same for any
    // number.
    bool Bake(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
              const NavBakeSettings& settings, NavBakeProgress* progress = nullptr, int threads = 0);
    void Clear();
    bool IsBaked() const;
    // The baked mesh as bytes to keep on disk, stamped with `sourceKey` (see NavSourceKey); empty when
    // nothing is baked.
    std::string Save(uint64_t sourceKey) const;
    // Takes the mesh from bytes Save wrote for the same `sourceKey`, baked with `settings`. Bytes that are
    // cut short, damaged, from another version or stamped with another key are refused: false,
    // LastError() says why, and the mesh in use stays.
    bool Load(std::string_view bytes, uint64_t sourceKey, const NavBakeSettings& settings);
    const std::string& LastError() const { return lastError_; }
    // The settings of the mesh in use (defaults before the first successful bake).
    const NavBakeSettings& Settings() const { return settings_; }
    int TileCount() const;
    int PolygonCount() const;

    // How far from the mesh (half size of a box, per axis) a point may lie and still be snapped onto it.
    Vec3 SnapExtents() const;
    // The mesh point closest to `point` inside the box of `halfExtents` around it; none when the box
    // holds no walkable surface.
    std::optional<Vec3> ClosestPoint(Vec3 point, Vec3 halfExtents) const;
    std::optional<Vec3> ClosestPoint(Vec3 point) const { return ClosestPoint(point, SnapExtents()); }
    // The shortest path between two points (each snapped onto the mesh first).
    NavPath FindPath(Vec3 start, Vec3 end) const;

    // Backend state for the rest of engine/nav; opaque to everyone else.
    struct Backend;
    Backend* GetBackend() const { return backend_.get(); }

private:
    std::unique_ptr<Backend> backend_;
    NavBakeSettings settings_;
    std::string lastError_;
};

// The threads a bake uses unless told otherwise: the cores this process may run on but one, which is left
// to the frames, and at most eight.
int NavBakeThreads();

// A fingerprint of what a bake starts from: the triangles and every bake setting. Equal inputs give equal
// keys on every run; any change to a vertex, an index or a setting gives another.
uint64_t NavSourceKey(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                      const NavBakeSettings& settings);

}  // namespace engine
