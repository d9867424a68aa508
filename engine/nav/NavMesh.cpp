/*
 * Turns triangle soup into a tiled Detour navigation mesh, stores and restores that mesh as a
 * checksummed byte string, and answers closest-point and path queries on it. Bake checks its
 * input, sorts triangles into tiles, runs BuildTile on several threads and adds the finished tiles
 * to the mesh in order. Save and Load skip that work for geometry baked before, with NavSourceKey
 * tying the bytes to their geometry and settings. Bake and Load both assemble a fresh Backend and
 * swap it in as their last act, so a failure leaves the previous mesh in use and fills lastError_.
 * Queries need one of the two to have succeeded first.
 */
#include "engine/nav/NavMesh.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/core/Format.h"
#include "engine/nav/NavMeshBackend.h"

namespace engine {
namespace {

// Polygons of the baked mesh carry this flag; the default query filter walks on them.
constexpr unsigned short kWalkableFlag = 1;
// Caps both the polygons and the corners of one path in FindPath. A route through more polygons is
// cut off there and reported as partial.
constexpr int kMaxPathPolys = 512;
// Size of the search's node pool. When a search runs out of nodes, Detour returns the best route
// found so far, which FindPath also reports as partial.
constexpr int kMaxQueryNodes = 4096;

// Recast objects come from its own allocation functions and must go back through the matching free
// function. These deleters let BuildTile return early from any step without leaking the stages
// built so far.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// False for NaN as well as for infinities, either of which would spoil the bounds and tile
// arithmetic.
bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Returns an empty string for usable settings, otherwise a phrase that Bake appends to its own
// message. It runs before any division by a cell size.
std::string CheckSettings(const NavBakeSettings& s) {
    // The finiteness test matters for infinity, which is above zero and would otherwise pass.
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    if (!positive(s.cellSize) || !positive(s.cellHeight))
        return "cell size and cell height must be above zero";
    if (!positive(s.agentHeight)) return "agent height must be above zero";
    if (!std::isfinite(s.agentRadius) || s.agentRadius < 0) return "agent radius must not be negative";
    if (!std::isfinite(s.agentMaxClimb) || s.agentMaxClimb < 0) return "agent climb must not be negative";
    if (!std::isfinite(s.agentMaxSlope) || s.agentMaxSlope < 0 || s.agentMaxSlope >= 90)
        return "agent slope must lie in [0, 90) degrees";
    if (s.tileSize < 16 || s.tileSize > 1024) return "tile size must lie in [16, 1024] cells";
    // Counted in whole cells, rounded up, as Recast will see it: 2.0 m at 0.1 m cells gives 20 and
    // passes, while 0.2 m gives 2 and is refused.
    if (std::ceil(s.agentHeight / s.cellHeight) < 3)
        return "agent height must span at least three cell heights";
    if (std::ceil(s.agentRadius / s.cellSize) > 200) return "agent radius spans too many cells";
    // Negative values get through here on purpose of the checks in Bake, which raises them to zero
    // or, for the detail sample distance, turns sampling off.
    if (!std::isfinite(s.minRegionArea) || !std::isfinite(s.mergeRegionArea) ||
        !std::isfinite(s.maxEdgeLength) || !std::isfinite(s.maxSimplificationError) ||
        !std::isfinite(s.detailSampleDistance) || !std::isfinite(s.detailSampleMaxError))
        return "region, edge and detail settings must be finite numbers";
    return {};
}

// Recast samples surfaces, not solids: a closed box standing on the floor leaves the floor inside it
// looking like a room with the box's lid for a ceiling. A face turned downward is the underside of a
// solid, so where such a face is the top of a span, everything up to the next span above is solid.
// A downward face with nothing above it is left alone: it is taken for a floor wound the other way.
void FillUndersides(rcHeightfield& solid, const rcHeightfield& undersides) {
    // Both heightfields must share the same bounds and cell sizes, because columns are matched by
    // index and span tops are compared as cell numbers.
    const int columns = solid.width * solid.height;
    for (int i = 0; i < columns; ++i)
        for (const rcSpan* u = undersides.spans[i]; u; u = u->next)
            for (rcSpan* s = solid.spans[i]; s; s = s->next) {
                // Spans in a column run from low to high, so this walks up to the first one that
                // reaches the underside.
                if (s->smax < u->smax) continue;
                // Example: a floor and a box's bottom share a span with its top at 10, and the
                // lid's span tops out at 21. The lower span grows to 21, takes the lid's area and
                // leaves no room in between. If the top found is higher than the underside, other
                // geometry already covers that face and the column stays as it is.
                if (s->smax == u->smax && s->next) {
                    rcSpan* above = s->next;
                    s->smax = above->smax;
                    s->area = above->area;
                    s->next = above->next;
                    // The absorbed span goes back to the heightfield's own free list, since spans
                    // live in pools and are not freed one by one.
                    above->next = solid.freelist;
                    solid.freelist = above;
                }
                break;
            }
}

// The smallest number of bits that can number v things: 1 gives 0, 5 gives 3, 16384 gives 14.
// Bake's limit on tiles keeps v small enough for the shift.
int CeilLog2(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v)
        ++bits;
    return bits;
}

// One tile's Recast build. Returns the Detour tile data (owned by the caller) or null for a tile with no
// walkable surface; `error` is set when a build step fails.
struct TileResult {
    // Allocated by Detour, so it must be released with dtFree unless a mesh takes it over. Null
    // stands for both an empty tile and a failed one; the error string tells them apart.
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
};

TileResult BuildTile(rcContext& ctx, const rcConfig& base, int tx, int tz, const float* verts, int vertCount,
                     const std::vector<int>& tris, const std::vector<unsigned char>& areas,
                     const std::vector<unsigned char>& facesDown, const std::vector<int>& candidates,
                     const NavBakeSettings& s, std::string& error) {
    rcConfig cfg = base;
    // With the default settings a tile is 64 * 0.2 = 12.8 m wide and the border 6 cells, or 1.2 m.
    // Tile 1 then samples from 11.6 m to 26.8 m past the origin, which is 76 cells. The vertical
    // bounds stay those of the whole mesh, so heights in neighbouring tiles fall on the same cell
    // steps.
    const float tileWorld = cfg.tileSize * cfg.cs;
    cfg.bmin[0] = base.bmin[0] + tx * tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmin[2] = base.bmin[2] + tz * tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = base.bmin[0] + (tx + 1) * tileWorld + cfg.borderSize * cfg.cs;
    cfg.bmax[2] = base.bmin[2] + (tz + 1) * tileWorld + cfg.borderSize * cfg.cs;

    // Only triangles near the tile (with its border) are rasterised.
    std::vector<int> tileTris, downTris;
    // One area per triangle, in step with tileTris, which holds three vertex numbers per triangle.
    std::vector<unsigned char> tileAreas;
    for (int t : candidates) {
        tileTris.insert(tileTris.end(), tris.begin() + t * 3, tris.begin() + t * 3 + 3);
        tileAreas.push_back(areas[t]);
        if (facesDown[t]) downTris.insert(downTris.end(), tris.begin() + t * 3, tris.begin() + t * 3 + 3);
    }
    // An empty tile is a normal result, so the error string stays empty and the bake goes on.
    if (tileAreas.empty()) return {};

    // The step text is dropped into the middle of a sentence, between "failed while" and "tile (x,
    // z)", so it has to read as a phrase there.
    auto fail = [&](const char* step) {
        error = std::string("the navigation bake failed while ") + step + " tile (" + FormatInt(tx) + ", " +
                FormatInt(tz) + ")";
        return TileResult{};
    };

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("allocating the heightfield of");
    // Steep triangles are rasterised too, with a null area: they cannot be walked on but still
    // block the space they fill. Where spans merge with tops no more than the climb apart, the
    // walkable area wins.
    if (!rcRasterizeTriangles(&ctx, verts, vertCount, tileTris.data(), tileAreas.data(),
                              static_cast<int>(tileAreas.size()), *solid, cfg.walkableClimb))
        return fail("rasterising");
    if (!downTris.empty()) {
        std::unique_ptr<rcHeightfield, HeightfieldDeleter> undersides(rcAllocHeightfield());
        // The area value has no meaning for undersides; FillUndersides reads just the heights of
        // these spans.
        const std::vector<unsigned char> marks(downTris.size() / 3, 1);
        if (!undersides ||
            !rcCreateHeightfield(&ctx, *undersides, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                                 cfg.ch) ||
            !rcRasterizeTriangles(&ctx, verts, vertCount, downTris.data(), marks.data(),
                                  static_cast<int>(marks.size()), *undersides, 0))
            return fail("rasterising the undersides of");
        // This has to come before the filters, which judge headroom and ledges from the gaps
        // between spans and would take the inside of a closed box for a room.
        FillUndersides(*solid, *undersides);
    }
    // The order counts: this filter makes low obstacles such as kerbs walkable and would undo the
    // ledge filter's work if it ran after it. The last filter then removes floor with less than
    // the agent's height above it.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compacting");
    // The compact form holds what the later steps need, so the larger heightfield is released
    // early. Several tiles may be in progress at once, and this lowers their combined peak memory.
    solid.reset();
    // Pulls the walkable area back from walls by the agent's radius, so the agent can be treated
    // as a point on the finished mesh. It must precede the distance field and regions, which are
    // built from what is left.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("eroding");
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("building the distance field of");
    // Cells in the border are kept out of the regions, so the tile yields polygons for its own
    // square and not for its neighbours'.
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("building the regions of");

    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return fail("tracing the outlines of");
    // Surfaces existed but none survived filtering and erosion, which is again an empty tile and
    // not an error.
    if (contours->nconts == 0) return {};

    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
        return fail("building the polygons of");
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("building the height detail of");
    if (pmesh->npolys == 0) return {};
    // Polygons refer to vertices with 16-bit numbers, and 0xffff is reserved to mean no vertex.
    if (pmesh->nverts >= 0xffff) return fail("packing (too many vertices; use a smaller tile size) ");

    // Detour's filter tests these flags, not Recast's areas. The bit must match the include flags
    // set in Bake and Load, or queries would find no polygon.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in metres, unlike their namesakes in cfg, which count cells.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    const float drop = cfg.ch * 0.5f;  // see the half-cell note in Bake
    // Polygon vertices are stored as cell steps above bmin, so lowering the bounds lowers them as
    // well. Detail vertices are absolute heights and need the same shift one by one; moving one
    // set without the other would separate the height detail from its polygons. At 0.1 m cells the
    // shift is 0.05 m.
    params.bmin[1] -= drop;
    params.bmax[1] -= drop;
    for (int i = 0; i < dmesh->nverts; ++i)
        dmesh->verts[i * 3 + 1] -= drop;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // Gives each tile a bounding-volume tree, so that box searches, as used for snapping points,
    // need not test every polygon.
    params.buildBvTree = true;

    TileResult r;
    if (!dtCreateNavMeshData(&params, &r.data, &r.size)) return fail("packing");
    r.polygons = pmesh->npolys;
    return r;
}

}  // namespace

namespace {

// ---- the saved form ----
// "SFNAVMSH", format version, source key, checksum of everything after it, then the Detour set-up
// (origin, tile size, tile and polygon limits), the tile and polygon counts and each tile as its byte
// count and Detour's own tile data.
constexpr char kSavedMagic[8] = {'S', 'F', 'N', 'A', 'V', 'M', 'S', 'H'};
// Raise this when the saved layout changes. It also starts the hash in NavSourceKey, so a new
// version changes the keys as well as the header.
constexpr uint32_t kSavedVersion = 1;
// 8 bytes of magic, 4 of version, 8 of source key and 8 of checksum: 28 in total.
constexpr size_t kSavedHeader = sizeof kSavedMagic + 4 + 8 + 8;

// Passing an earlier result as h continues that hash, so several blocks can be hashed as one run.
// The result depends on the order of the blocks, and an empty block leaves h as it was.
uint64_t Fnv1a(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Writes the value's bytes just as they lie in memory, so the saved form follows this platform's
// byte order and struct layout. Reader::Get must read the same type at the same place.
template <class T>
void Put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A cursor over saved bytes. The position must never pass the end, because the remaining length is
// found by unsigned subtraction.
struct Reader {
    std::string_view bytes;
    size_t at = 0;
    template <class T>
    bool Get(T& v) {
        // On too few bytes neither the value nor the position changes.
        if (bytes.size() - at < sizeof v) return false;
        std::memcpy(&v, bytes.data() + at, sizeof v);
        at += sizeof v;
        return true;
    }
};

// Rounds up to a multiple of four, as Detour pads each section of a tile: 13 becomes 16 and 16
// stays 16.
int Align4(int n) {
    return (n + 3) & ~3;
}

// Checks that a tile's own counts describe exactly the bytes it came with and that its polygons name
// only its vertices, so Detour never reads past the tile.
std::string CheckTile(const unsigned char* data, int size) {
    if (size < Align4(static_cast<int>(sizeof(dtMeshHeader)))) return "a tile is shorter than its header";
    dtMeshHeader h;
    // Copied out instead of cast, since a tile starts at whatever offset the saved bytes put it
    // and may not be aligned for the struct.
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
        return "a tile is not Detour tile data";
    const int counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // Besides catching nonsense, this limit keeps the size products below within an int.
    for (int c : counts)
        if (c < 0 || c > (1 << 22)) return "a tile has impossible counts";
    // The sections in the order Detour lays them out. A vertex takes 12 bytes (three floats) and a
    // detail triangle 4.
    const long long expected =
        static_cast<long long>(Align4(sizeof(dtMeshHeader))) + Align4(12 * h.vertCount) +
        Align4(static_cast<int>(sizeof(dtPoly)) * h.polyCount) +
        Align4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount) +
        Align4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount) + Align4(12 * h.detailVertCount) +
        Align4(4 * h.detailTriCount) + Align4(static_cast<int>(sizeof(dtBVNode)) * h.bvNodeCount) +
        Align4(static_cast<int>(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
    if (expected != size) return "a tile's counts do not match its size";
    // Polygons come right after the header and the vertices. The size check above has to pass
    // first, as it proves that this range lies inside the data.
    const unsigned char* polys = data + Align4(sizeof(dtMeshHeader)) + Align4(12 * h.vertCount);
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly p;
        std::memcpy(&p, polys + i * sizeof(dtPoly), sizeof p);
        if (p.vertCount > DT_VERTS_PER_POLYGON) return "a polygon has too many corners";
        for (int v = 0; v < p.vertCount; ++v)
            if (p.verts[v] >= h.vertCount) return "a polygon names a corner the tile does not have";
    }
    return {};
}

}  // namespace

// Leaves one core for the rest of the program and never uses more than eight threads: 1 core gives
// 1, 4 give 3, 16 give 8. The affinity mask is preferred because a process may be allowed fewer
// cores than the machine has. An unknown count of 0 still ends up as one thread.
int NavBakeThreads() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
    return std::clamp(cores - 1, 1, 8);
}

// Hashes what decides the baked result: format version, settings and geometry. A setting added to
// NavBakeSettings must be added here too, or Load would accept a mesh baked with another value of
// it. Exact bytes are compared, so the same triangles in another order give another key. The
// thread count is left out because it does not affect the mesh.
uint64_t NavSourceKey(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                      const NavBakeSettings& s) {
    uint64_t h = Fnv1a(&kSavedVersion, sizeof kSavedVersion);
    const float floats[] = {s.agentRadius,
                            s.agentHeight,
                            s.agentMaxClimb,
                            s.agentMaxSlope,
                            s.cellSize,
                            s.cellHeight,
                            s.minRegionArea,
                            s.mergeRegionArea,
                            s.maxEdgeLength,
                            s.maxSimplificationError,
                            s.detailSampleDistance,
                            s.detailSampleMaxError};
    h = Fnv1a(floats, sizeof floats, h);
    h = Fnv1a(&s.tileSize, sizeof s.tileSize, h);
    // The counts mark where vertices end and indices begin, so the same bytes split differently do
    // not hash as the same input.
    const uint64_t counts[] = {vertices.size(), indices.size()};
    h = Fnv1a(counts, sizeof counts, h);
    if (!vertices.empty()) h = Fnv1a(vertices.data(), vertices.size() * sizeof(Vec3), h);
    if (!indices.empty()) h = Fnv1a(indices.data(), indices.size() * sizeof(int), h);
    return h;
}

// Returns an empty string when there is no mesh. The body is built first because the header
// carries its checksum.
std::string NavMesh::Save(uint64_t sourceKey) const {
    if (!backend_) return {};
    const dtNavMesh& mesh = *backend_->mesh;
    std::string body;
    const dtNavMeshParams* mp = mesh.getParams();
    Put(body, *mp);
    int32_t tiles = 0;
    // The slot count is a power of two and may exceed the tiles in use. This test must agree with
    // the one in the writing loop below, since Load reads exactly this many tiles and refuses
    // leftover bytes.
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* t = mesh.getTile(i); t && t->header && t->dataSize > 0) ++tiles;
    Put(body, tiles);
    Put(body, static_cast<int32_t>(backend_->polygonCount));
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        if (!t || !t->header || t->dataSize <= 0) continue;
        Put(body, static_cast<int32_t>(t->dataSize));
        body.append(reinterpret_cast<const char*>(t->data), static_cast<size_t>(t->dataSize));
    }
    std::string out(kSavedMagic, sizeof kSavedMagic);
    Put(out, kSavedVersion);
    Put(out, sourceKey);
    Put(out, Fnv1a(body.data(), body.size()));
    out += body;
    return out;
}

// Takes the mesh from Save's bytes if they match sourceKey. The settings are not in the file: the
// caller passes those the key was computed from, and they are kept for SnapExtents. Checks run
// from the outside in, so a mesh of another version or other geometry is named as such before its
// contents are examined.
bool NavMesh::Load(std::string_view bytes, uint64_t sourceKey, const NavBakeSettings& settings) {
    auto reject = [this](std::string why) {
        lastError_ = "the saved navigation mesh " + why;
        return false;
    };
    if (bytes.size() < kSavedHeader || std::memcmp(bytes.data(), kSavedMagic, sizeof kSavedMagic) != 0)
        return reject("is not one");
    Reader r{bytes, sizeof kSavedMagic};
    uint32_t version = 0;
    uint64_t key = 0, checksum = 0;
    // These three reads cannot fail, because the size was checked against the full header above.
    r.Get(version);
    r.Get(key);
    r.Get(checksum);
    if (version != kSavedVersion) return reject("is of another format version");
    if (key != sourceKey) return reject("was baked from other geometry or settings");
    if (Fnv1a(bytes.data() + r.at, bytes.size() - r.at) != checksum) return reject("is damaged");
    dtNavMeshParams mp{};
    int32_t tiles = 0, polygons = 0;
    if (!r.Get(mp) || !r.Get(tiles) || !r.Get(polygons)) return reject("is cut short");
    // The tile limit is the same 16384 that Bake enforces, and zero polygons are refused because
    // Bake never produces such a mesh.
    if (mp.maxTiles <= 0 || mp.maxTiles > (1 << 14) || mp.maxPolys <= 0 || tiles < 0 || tiles > mp.maxTiles ||
        polygons <= 0 || !std::isfinite(mp.tileWidth) || mp.tileWidth <= 0 || !std::isfinite(mp.tileHeight) ||
        mp.tileHeight <= 0)
        return reject("has an impossible layout");

    auto next = std::make_unique<Backend>();
    next->mesh.reset(dtAllocNavMesh());
    if (!next->mesh || dtStatusFailed(next->mesh->init(&mp)))
        return reject("could not be set up (out of memory?)");
    for (int32_t i = 0; i < tiles; ++i) {
        int32_t size = 0;
        // The size is checked against the bytes left before anything is read or allocated from it.
        if (!r.Get(size) || size <= 0 || bytes.size() - r.at < static_cast<size_t>(size))
            return reject("is cut short");
        const auto* src = reinterpret_cast<const unsigned char*>(bytes.data() + r.at);
        r.at += static_cast<size_t>(size);
        if (std::string bad = CheckTile(src, size); !bad.empty()) return reject("is damaged: " + bad);
        // The mesh needs its own copy: it writes links into tile data, and DT_TILE_FREE_DATA makes
        // it release the block with dtFree.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
        if (!data) return reject("could not be set up (out of memory?)");
        std::memcpy(data, src, static_cast<size_t>(size));
        dtMeshHeader h;
        std::memcpy(&h, data, sizeof h);
        if (dtStatusFailed(next->mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            // A refused tile is not taken over by the mesh, so it has to be freed here.
            dtFree(data);
            return reject("has a tile Detour refused");
        }
        next->tileCount += 1;
        next->polygonCount += h.polyCount;
    }
    if (r.at != bytes.size()) return reject("has bytes after its last tile");
    // The sum of the tile headers must equal the total that Save wrote separately.
    if (next->polygonCount != polygons) return reject("is damaged: its polygon count does not add up");
    next->query.reset(dtAllocNavMeshQuery());
    if (!next->query || dtStatusFailed(next->query->init(next->mesh.get(), kMaxQueryNodes)))
        return reject("could not be set up (out of memory?)");
    next->filter.setIncludeFlags(kWalkableFlag);
    next->filter.setExcludeFlags(0);
    // The query points at the mesh inside the same Backend, so the two are handed over together.
    backend_ = std::move(next);
    settings_ = settings;
    lastError_.clear();
    return true;
}

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;

// Blocks until the bake is finished, failed or called off. A null progress is allowed, and a
// thread count of zero or less means NavBakeThreads decides.
bool NavMesh::Bake(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                   const NavBakeSettings& s, NavBakeProgress* progress, int threads) {
    auto reject = [this](std::string why) {
        lastError_ = std::move(why);
        return false;
    };
    if (std::string bad = CheckSettings(s); !bad.empty())
        return reject("bad navigation bake settings: " + bad);
    if (indices.size() % 3 != 0)
        return reject("navigation geometry has " + FormatInt(static_cast<long long>(indices.size())) +
                      " indices, which is not a whole number of triangles");
    if (indices.empty() || vertices.empty())
        return reject("there is no geometry to bake a navigation mesh from");
    // Recast takes vertex counts and indices as int.
    if (vertices.size() > 0x7fffffff) return reject("navigation geometry has too many vertices");
    for (size_t i = 0; i < vertices.size(); ++i)
        if (!Finite(vertices[i]))
            return reject("navigation geometry vertex " + FormatInt(static_cast<long long>(i)) +
                          " is not a finite point");
    const int vertCount = static_cast<int>(vertices.size());
    // The loops below and Recast itself use the indices unchecked, so each one is verified here.
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || indices[i] >= vertCount)
            return reject("navigation geometry index " + FormatInt(static_cast<long long>(i)) + " (" +
                          FormatInt(indices[i]) + ") names no vertex; there are " + FormatInt(vertCount));

    // Walkability is judged on the steepness of the surface alone, so a lone floor bakes the same in
    // either winding; downward faces are also noted to fill closed solids (see FillUndersides).
    const int triCount = static_cast<int>(indices.size() / 3);
    // Compared with the upward share of a face's unit normal. At 45 degrees it is about 0.707: a
    // 30 degree slope has 0.866 and is walkable, a 60 degree slope has 0.5 and is not.
    const float minUp = std::cos(s.agentMaxSlope * kDegToRad);
    std::vector<unsigned char> areas(triCount, RC_NULL_AREA), facesDown(triCount, 0);
    std::vector<float> triBounds(triCount * 4);  // minX, minZ, maxX, maxZ
    // Starts inside out so the first triangle sets both corners. Vertices that no triangle uses do
    // not widen the bounds.
    Vec3 lo(INFINITY), hi(-INFINITY);
    for (int t = 0; t < triCount; ++t) {
        const Vec3 a = vertices[indices[t * 3]], b = vertices[indices[t * 3 + 1]],
                   c = vertices[indices[t * 3 + 2]];
        const Vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // The length test avoids dividing by zero for triangles without area, which stay
        // unwalkable.
        if (len > 1e-12f && std::abs(n.y) / len >= minUp) areas[t] = RC_WALKABLE_AREA;
        // The small margin keeps upright walls, whose normals may tip slightly downward through
        // rounding, from counting as undersides.
        if (len > 1e-12f && n.y / len < -0.01f) facesDown[t] = 1;
        const Vec3 tlo = glm::min(a, glm::min(b, c)), thi = glm::max(a, glm::max(b, c));
        triBounds[t * 4 + 0] = tlo.x;
        triBounds[t * 4 + 1] = tlo.z;
        triBounds[t * 4 + 2] = thi.x;
        triBounds[t * 4 + 3] = thi.z;
        lo = glm::min(lo, tlo);
        hi = glm::max(hi, thi);
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up while climb rounds down, so the cell grid errs against the agent.
    // The defaults give 20 cells of height, 4 of climb and 3 of radius (0.5 / 0.2 = 2.5).
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(std::max(0.0f, s.maxEdgeLength) / s.cellSize);
    cfg.maxSimplificationError = std::max(0.0f, s.maxSimplificationError);
    // Recast measures regions in cells, so square metres are divided by the area of one cell.
    cfg.minRegionArea = static_cast<int>(std::max(0.0f, s.minRegionArea) / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = static_cast<int>(std::max(0.0f, s.mergeRegionArea) / (s.cellSize * s.cellSize));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileSize;
    // Erosion also eats inward from the edge of the sampled area. A border wider than the radius
    // takes that loss, so floor that continues into the next tile is not cut at the seam.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : s.cellSize * s.detailSampleDistance;
    cfg.detailSampleMaxError = s.cellHeight * std::max(0.0f, s.detailSampleMaxError);
    // Room above the highest surface so an agent standing on it still has its height of clearance.
    hi.y += s.agentHeight;
    // Recast reports a surface at the top of its cell, up to one cell height above the real surface.
    // Sampling from half a cell lower and lowering the result by half a cell again (in BuildTile)
    // centres that error: surfaces come out within half a cell height of where they are.
    lo.y -= s.cellHeight * 0.5f;
    rcVcopy(cfg.bmin, &lo.x);
    rcVcopy(cfg.bmax, &hi.x);
    // The height includes the agent's clearance added above. Recast stores span heights in 13
    // bits, so 0.1 m cells allow about 819 m.
    if ((hi.y - lo.y) / s.cellHeight > RC_SPAN_MAX_HEIGHT)
        return reject("navigation geometry is " + FormatFixed(hi.y - lo.y, 1) +
                      " m tall, more than the cell height allows; raise cellHeight");

    // 100 m of geometry over 12.8 m tiles is 7.8, so 8 tiles. At least one is used, since a wall
    // along an axis can have no width at all.
    const float tileWorld = s.tileSize * s.cellSize;
    const double tilesX = std::ceil((hi.x - lo.x) / tileWorld), tilesZ = std::ceil((hi.z - lo.z) / tileWorld);
    const int tx = std::max(1, static_cast<int>(tilesX)), tz = std::max(1, static_cast<int>(tilesZ));
    // Detour packs tile and polygon numbers into 22 bits of a polygon reference.
    if (tilesX * tilesZ > (1 << 14))
        return reject("navigation geometry spans " + FormatInt(tx) + " x " + FormatInt(tz) +
                      " tiles, more than 16384; raise cellSize or tileSize");
    // More tiles leave fewer polygon numbers for each: 8 x 5 = 40 tiles need 6 bits, leaving 16
    // bits or 65536 polygons per tile, while 16384 tiles leave 8 bits or 256.
    const int tileBits = CeilLog2(static_cast<unsigned>(tx * tz));
    const int polyBits = 22 - tileBits;

    auto next = std::make_unique<Backend>();
    next->mesh.reset(dtAllocNavMesh());
    dtNavMeshParams mp{};
    // The grid must start at the same corner BuildTile counts from, or tiles would be filed under
    // the wrong squares.
    rcVcopy(mp.orig, cfg.bmin);
    mp.tileWidth = tileWorld;
    mp.tileHeight = tileWorld;
    mp.maxTiles = 1 << tileBits;
    mp.maxPolys = 1 << polyBits;
    if (!next->mesh || dtStatusFailed(next->mesh->init(&mp)))
        return reject("the navigation mesh could not be set up (out of memory?)");

    // Each triangle goes to the tiles its bounds (grown by the tile border) touch.
    std::vector<std::vector<int>> buckets(static_cast<size_t>(tx) * tz);
    const float border = cfg.borderSize * cfg.cs;
    // Clamping catches bounds that the border pushes off the grid and points exactly on its far
    // edge. With 12.8 m tiles and a 1.2 m border, a triangle from 12 m to 14 m grows to 10.8 to
    // 15.2 and goes to tiles 0 and 1.
    auto tileOf = [&](float v, float origin, int count) {
        return std::clamp(static_cast<int>(std::floor((v - origin) / tileWorld)), 0, count - 1);
    };
    for (int t = 0; t < triCount; ++t) {
        const float* b = &triBounds[t * 4];
        const int x0 = tileOf(b[0] - border, lo.x, tx), x1 = tileOf(b[2] + border, lo.x, tx);
        const int z0 = tileOf(b[1] - border, lo.z, tz), z1 = tileOf(b[3] + border, lo.z, tz);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                buckets[static_cast<size_t>(z) * tx + x].push_back(t);
    }

    // Tiles are built independently, on a few threads, and added to the mesh in row order afterwards,
    // so the mesh is the same whatever the number of threads.
    const int tileCount = tx * tz;
    if (progress) {
        progress->tilesDone = 0;
        progress->tilesTotal = tileCount;
    }
    // Each tile has its own slot in both vectors, so workers write without a lock and the results
    // are in row order whichever thread finishes first.
    std::vector<TileResult> built(static_cast<size_t>(tileCount));
    std::vector<std::string> errors(static_cast<size_t>(tileCount));
    std::atomic<int> nextTile{0};
    std::atomic<bool> stop{false};
    auto work = [&] {
        // One context per thread, with logging and timers off, so the workers share no Recast
        // state.
        rcContext ctx(false);
        // The atomic counter hands each tile to one worker. After a stop, tiles not yet taken keep
        // their empty slots.
        for (int i = nextTile++; i < tileCount && !stop; i = nextTile++) {
            // Cancelling is noticed between tiles, so tiles already being built are finished
            // first.
            if (progress && progress->cancel) {
                stop = true;
                break;
            }
            // Tile i lies in column i % tx and row i / tx, matching the bucket index z * tx + x:
            // with 8 columns, tile 19 is (3, 2). The vertices are passed as one run of floats,
            // which relies on Vec3 being three packed floats.
            built[static_cast<size_t>(i)] =
                BuildTile(ctx, cfg, i % tx, i / tx, &vertices[0].x, vertCount, indices, areas, facesDown,
                          buckets[static_cast<size_t>(i)], s, errors[static_cast<size_t>(i)]);
            if (!errors[static_cast<size_t>(i)].empty()) stop = true;
            if (progress) progress->tilesDone += 1;
        }
    };
    const int workers = std::clamp(threads > 0 ? threads : NavBakeThreads(), 1, std::max(1, tileCount));
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread is a worker too.
    for (int t = 1; t < workers; ++t)
        helpers.emplace_back(work);
    work();
    // The results may be read only after every helper has ended.
    for (std::thread& h : helpers)
        h.join();
    // Frees tiles the mesh has not taken. Slots set to null after a handover are skipped, so this
    // can run at any point of the adding loop without freeing a tile twice.
    auto freeBuilt = [&] {
        for (TileResult& t : built)
            if (t.data) dtFree(t.data);
    };
    // Checked before the errors, so a cancelled bake is reported as called off even if a tile
    // failed as well.
    if (progress && progress->cancel) {
        freeBuilt();
        return reject("the navigation bake was called off");
    }
    // Reports the first failed tile in row order when several failed.
    for (int i = 0; i < tileCount; ++i) {
        if (!errors[static_cast<size_t>(i)].empty()) {
            freeBuilt();
            return reject(errors[static_cast<size_t>(i)]);
        }
    }
    for (TileResult& tile : built) {
        if (!tile.data) continue;
        if (tile.polygons > mp.maxPolys) {
            freeBuilt();
            return reject("a navigation tile holds more polygons than fit; use a smaller tile size");
        }
        // On failure the tile still belongs to this function, so freeBuilt releases it along with
        // the rest.
        if (dtStatusFailed(next->mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            freeBuilt();
            return reject("a navigation tile could not be added to the mesh");
        }
        tile.data = nullptr;  // the mesh owns it now
        next->tileCount += 1;
        next->polygonCount += tile.polygons;
    }
    if (next->polygonCount == 0) return reject("the geometry has no walkable surface for this agent size");

    next->query.reset(dtAllocNavMeshQuery());
    if (!next->query || dtStatusFailed(next->query->init(next->mesh.get(), kMaxQueryNodes)))
        return reject("the navigation query could not be set up (out of memory?)");
    next->filter.setIncludeFlags(kWalkableFlag);
    next->filter.setExcludeFlags(0);

    backend_ = std::move(next);
    settings_ = s;
    lastError_.clear();
    return true;
}

// Drops the mesh and its query; the settings and the last error text stay.
void NavMesh::Clear() {
    backend_.reset();
}

bool NavMesh::IsBaked() const {
    return backend_ != nullptr;
}

int NavMesh::TileCount() const {
    return backend_ ? backend_->tileCount : 0;
}

int NavMesh::PolygonCount() const {
    return backend_ ? backend_->polygonCount : 0;
}

// Half sizes of the box in which FindPath looks for the mesh around a point. It is at least 2 m
// each way, and wider for big agents: a radius of 1 m gives 4 m. The margin lets points beside a
// wall, where the mesh was eroded away, still find it.
Vec3 NavMesh::SnapExtents() const {
    const float across = std::max(2.0f, settings_.agentRadius * 4);
    return {across, std::max(2.0f, settings_.agentHeight), across};
}

// Gives nothing when there is no mesh, when an argument is not finite or when no walkable polygon
// lies within the box.
std::optional<Vec3> NavMesh::ClosestPoint(Vec3 point, Vec3 halfExtents) const {
    if (!backend_ || !Finite(point) || !Finite(halfExtents)) return std::nullopt;
    dtPolyRef ref = 0;
    Vec3 nearest(0);
    if (!SnapToMesh(*backend_->query, backend_->filter, point, halfExtents, ref, nearest))
        return std::nullopt;
    return nearest;
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls a straight
// line through that chain to get the corners. The status is set last, so each early return hands
// back the path as it was constructed. The search works in the one query object, so calls on the
// same mesh must not overlap between threads.
NavPath NavMesh::FindPath(Vec3 start, Vec3 end) const {
    NavPath path;
    if (!backend_ || !Finite(start) || !Finite(end)) return path;
    const Vec3 ext = SnapExtents();
    dtNavMeshQuery& q = *backend_->query;
    dtPolyRef startRef = 0, endRef = 0;
    Vec3 s(0), e(0);
    if (!SnapToMesh(q, backend_->filter, start, ext, startRef, s) ||
        !SnapToMesh(q, backend_->filter, end, ext, endRef, e))
        return path;

    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    const dtStatus st =
        q.findPath(startRef, endRef, &s.x, &e.x, &backend_->filter, polys, &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count == 0) return path;
    // A chain that stops short of the end polygon gets the point of its last polygon closest to
    // the wanted end as its goal, because the end itself lies outside the chain.
    Vec3 last = e;
    const bool reached = polys[count - 1] == endRef;
    if (!reached) q.closestPointOnPoly(polys[count - 1], &e.x, &last.x, nullptr);

    std::vector<float> points(kMaxPathPolys * 3);
    int pointCount = 0;
    if (dtStatusFailed(q.findStraightPath(&s.x, &last.x, polys, count, points.data(), nullptr, nullptr,
                                          &pointCount, kMaxPathPolys)))
        return path;
    // Corners run from the snapped start to the goal, so they lie on the mesh and may differ from
    // the points asked for.
    for (int i = 0; i < pointCount; ++i)
        path.corners.push_back(FromDetour(&points[i * 3]));
    path.status = reached ? NavPathStatus::Complete : NavPathStatus::Partial;
    return path;
}

}  // namespace engine
