// Scatters grass over an area at load time: a jittered grid over a box shape's footprint, each point
// dropped onto the "Ground" layer. The painter is expected at the world origin, unrotated.
#pragma once

#include <string>

#include "engine/physics/BoxShape.h"
#include "engine/scene/Component.h"

namespace game {

class TerrainPainter : public engine::Component {
public:
    std::string grassTemplate;
    float density = 1;  // metres between grid points
    engine::Vec2 scaleRange{0.8f, 1.2f};
    engine::Handle<engine::BoxShape> boxCollider;

    void OnFirstFrame() override;

    static void Describe(engine::Describer<TerrainPainter>& d) {
        d.Field("grassTemplate", &TerrainPainter::grassTemplate)
            .Field("density", &TerrainPainter::density)
            .Field("scaleRange", &TerrainPainter::scaleRange)
            .Field("boxCollider", &TerrainPainter::boxCollider);
    }
};

}  // namespace game
