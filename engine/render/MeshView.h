// Draws a mesh at its object's pose: either composed from `parts` (scene data) or set from code
// (terrain, generated shapes). Objects whose parts are equal share one mesh.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshData.h"
#include "engine/render/MeshPart.h"
#include "engine/scene/Component.h"

namespace engine::render {

class MeshView : public Component {
public:
    std::vector<MeshPart> parts;
    Material material;
    // Small detail (grass, pebbles) is left out beyond this many metres from the camera, where it would
    // be a few pixels; 0 draws the mesh at any distance.
    float drawDistance = 0;

    // The mesh to draw: built from `parts` whenever they changed, unless one was set from code.
    std::shared_ptr<const MeshData> Mesh();
    // The mesh for far away: round parts with half their segments (at least four). It is drawn where a
    // metre of the part list covers fewer than FarPixelsPerMetre() pixels, which keeps every round
    // part's outline within a pixel of the full mesh's. Null (and 0) when no part has segments to spare
    // or the mesh was set from code.
    std::shared_ptr<const MeshData> FarMesh();
    // For the far mesh of the last FarMesh() call.
    float FarPixelsPerMetre() const { return farPixelsPerMetre_; }
    void SetMesh(std::shared_ptr<const MeshData> mesh);
    // Run-time colour change (a hit flash, a chosen camouflage).
    void SetColor(Vec4 color) { material.color = color; }
    Vec4 Color() const { return material.color; }

    static void Describe(Describer<MeshView>& d) {
        d.Field("parts", &MeshView::parts)
            .Field("material", &MeshView::material)
            .Field("drawDistance", &MeshView::drawDistance);
    }

private:
    std::shared_ptr<const MeshData> mesh_, far_;
    std::vector<MeshPart> builtParts_;
    bool fromCode_ = false;
    bool farBuilt_ = false;
    float farPixelsPerMetre_ = 0;
};

// Builds (or finds the shared copy of) the mesh for a part list. Unknown shapes are skipped with a
// warning naming them.
std::shared_ptr<const MeshData> MeshForParts(const std::vector<MeshPart>& parts);

}  // namespace engine::render
