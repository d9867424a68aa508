// The knobs of a navigation-mesh bake: who walks on it (agent size, climb, slope) and how finely the
// world is sampled. Metres and degrees.
#pragma once

#include "engine/scene/Reflection.h"

namespace engine {

struct NavBakeSettings {
    // The walker the mesh is carved for: floor closer than agentRadius to a wall is left out, gaps
    // lower than agentHeight are not walkable, steps up to agentMaxClimb are walked over.
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;  // degrees from horizontal

    // Sampling. Smaller cells follow obstacles more closely and cost more time and memory.
    float cellSize = 0.2f;    // horizontal, metres
    float cellHeight = 0.1f;  // vertical, metres
    int tileSize = 64;        // cells along each side of one tile

    // Islands smaller than this area (square metres) are dropped; regions under the merge area are
    // joined to their neighbours.
    float minRegionArea = 1.0f;
    float mergeRegionArea = 8.0f;
    float maxEdgeLength = 12.0f;          // metres; longer outline edges are split
    float maxSimplificationError = 1.3f;  // cells the outline may stray from the sampled border
    float detailSampleDistance = 6.0f;    // cells between height samples of the detail mesh
    float detailSampleMaxError = 1.0f;    // cell heights the detail mesh may stray from the ground

    static void Describe(Describer<NavBakeSettings>& d) {
        d.Field("agentRadius", &NavBakeSettings::agentRadius)
            .Field("agentHeight", &NavBakeSettings::agentHeight)
            .Field("agentMaxClimb", &NavBakeSettings::agentMaxClimb)
            .Field("agentMaxSlope", &NavBakeSettings::agentMaxSlope)
            .Field("cellSize", &NavBakeSettings::cellSize)
            .Field("cellHeight", &NavBakeSettings::cellHeight)
            .Field("tileSize", &NavBakeSettings::tileSize)
            .Field("minRegionArea", &NavBakeSettings::minRegionArea)
            .Field("mergeRegionArea", &NavBakeSettings::mergeRegionArea)
            .Field("maxEdgeLength", &NavBakeSettings::maxEdgeLength)
            .Field("maxSimplificationError", &NavBakeSettings::maxSimplificationError)
            .Field("detailSampleDistance", &NavBakeSettings::detailSampleDistance)
            .Field("detailSampleMaxError", &NavBakeSettings::detailSampleMaxError);
    }
};

}  // namespace engine
