// Internal to engine/nav: the Detour objects behind a NavMesh. Nothing outside this folder includes it.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/NavMesh.h"

namespace engine {

struct NavMesh::Backend {
    struct MeshDeleter {
        void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
    };
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;
    int polygonCount = 0;
    int tileCount = 0;
};

// The mesh point nearest `point` that lies inside the box of `halfExtents` around it. Detour's own
// nearest-polygon search also answers with points outside the box when a polygon's bounds reach into it.
inline bool SnapToMesh(const dtNavMeshQuery& query, const dtQueryFilter& filter, Vec3 point, Vec3 halfExtents,
                       dtPolyRef& ref, Vec3& nearest) {
    ref = 0;
    if (dtStatusFailed(query.findNearestPoly(&point.x, &halfExtents.x, &filter, &ref, &nearest.x)) || !ref)
        return false;
    const Vec3 d = glm::abs(nearest - point);
    const float slack = 1e-3f;
    if (d.x > halfExtents.x + slack || d.y > halfExtents.y + slack || d.z > halfExtents.z + slack) {
        ref = 0;
        return false;
    }
    return true;
}

inline const float* ToDetour(const Vec3& v) {
    return &v.x;
}
inline Vec3 FromDetour(const float* v) {
    return {v[0], v[1], v[2]};
}

}  // namespace engine
