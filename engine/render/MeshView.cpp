/*
 * Supplies the meshes a view draws, near and far. Mesh compares the part list with the one last
 * built and goes to MeshForParts only on a change, which returns a live shared mesh or builds one
 * with MeshBuilder. FarMesh runs Mesh first, then requests a coarser list the same way. A mesh
 * given to SetMesh bypasses the parts until a null one is set.
 */
#include "engine/render/MeshView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/MeshBuilder.h"

namespace engine::render {

namespace {
// Joins the raw bytes of every field that shapes the mesh, colour included because it is stored in
// the vertices. The zero byte ends the shape name, so it cannot run into the numbers that follow.
std::string KeyOf(const std::vector<MeshPart>& parts) {
    std::string key;
    for (const MeshPart& p : parts) {
        key += p.shape;
        key += '\0';
        float f[14] = {p.size.x,     p.size.y,
                       p.size.z,     p.position.x,
                       p.position.y, p.position.z,
                       p.rotation.x, p.rotation.y,
                       p.rotation.z, p.color.x,
                       p.color.y,    p.color.z,
                       p.color.w,    static_cast<float>(p.segments)};
        key.append(reinterpret_cast<const char*>(f), sizeof f);
    }
    return key;
}
}  // namespace

std::shared_ptr<const MeshData> MeshForParts(const std::vector<MeshPart>& parts) {
    // Weak pointers let a mesh be freed once nothing else holds it; its entry stays behind until
    // it is replaced or swept out.
    static std::map<std::string, std::weak_ptr<const MeshData>> cache;
    std::string key = KeyOf(parts);
    auto it = cache.find(key);
    if (it != cache.end())
        if (auto live = it->second.lock()) return live;
    MeshBuilder b;
    for (const MeshPart& p : parts) {
        b.SetTransform(p.position, QuatFromEuler(p.rotation));
        b.SetColor(p.color);
        if (!b.AddShape(p.shape, p.size, p.segments))
            log::Warning(
                "mesh part shape \"" + p.shape +
                "\" is not one of box, sphere, dome, cylinder, cone, capsule, plane; the part is not drawn");
    }
    auto mesh = std::make_shared<const MeshData>(b.Take());
    // Only dead entries are swept, so the map can exceed this size while more meshes than that are
    // in use.
    if (cache.size() > 4096) std::erase_if(cache, [](auto& e) { return e.second.expired(); });
    cache[key] = mesh;
    return mesh;
}

std::shared_ptr<const MeshData> MeshView::Mesh() {
    if (fromCode_) return mesh_;
    // The null test matters for an empty part list, which equals the initial builtParts_ and would
    // otherwise never get its empty mesh.
    if (!mesh_ || builtParts_ != parts) {
        mesh_ = MeshForParts(parts);
        builtParts_ = parts;
        far_.reset();
        farBuilt_ = false;
        farPixelsPerMetre_ = 0;
    }
    return mesh_;
}

std::shared_ptr<const MeshData> MeshView::FarMesh() {
    // Called for its side effect: changed parts clear farBuilt_, so a stale far mesh is not
    // returned below.
    Mesh();
    if (fromCode_ || farBuilt_) return far_;
    // Set before the outcome is known, so finding no coarser mesh is remembered too.
    farBuilt_ = true;
    std::vector<MeshPart> coarse = parts;
    float limit = std::numeric_limits<float>::infinity();
    for (MeshPart& p : coarse) {
        const bool round = p.shape == "sphere" || p.shape == "dome" || p.shape == "cylinder" ||
                           p.shape == "cone" || p.shape == "capsule";
        const int segments = std::clamp(p.segments, 3, 128);  // as the builder takes them
        // 10 segments become 5, and 5 become 4; parts with 4 or fewer stay as they are. Spheres
        // and domes lose rings as well, since AddShape derives those from the segments.
        const int fewer = std::max(4, segments / 2);
        if (!round || fewer >= segments) continue;
        p.segments = fewer;
        // A polygon of n sides strays from its circle of radius r by r (1 - cos(pi / n)) at most; the
        // full mesh's outline lies between the two, so the coarse one keeps within a pixel of it while
        // a metre covers no more than 1 / that many pixels.
        const float radius = p.shape == "sphere" || p.shape == "dome"
                                 ? std::max({p.size.x, p.size.y, p.size.z}) * 0.5f
                                 : std::max(p.size.x, p.size.z) * 0.5f;
        const float stray = radius * (1 - std::cos(kPi / static_cast<float>(fewer)));
        // The part that strays most sets the limit. A cylinder 2 m across cut to 5 sides strays
        // 0.19 m, which allows about 5.2 pixels per metre. A part of zero radius sets no limit.
        if (stray > 0) limit = std::min(limit, 1 / stray);
    }
    if (limit == std::numeric_limits<float>::infinity() || coarse == parts) return far_;
    far_ = MeshForParts(coarse);
    farPixelsPerMetre_ = limit;
    return far_;
}

void MeshView::SetMesh(std::shared_ptr<const MeshData> mesh) {
    mesh_ = std::move(mesh);
    // Tests the member because the argument has been moved from. A null mesh hands control back to
    // the parts, and the next Mesh call rebuilds from them.
    fromCode_ = mesh_ != nullptr;
    far_.reset();
    farBuilt_ = false;
    farPixelsPerMetre_ = 0;
}

}  // namespace engine::render
