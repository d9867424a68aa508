// The graphics quality presets, 0 (fastest) to 5 (best). The settings menu offers three of them.
#pragma once

namespace engine::render {

struct QualityLevel {
    int level = 5;
    float resolutionScale = 1;  // of the window's drawable size
    bool shadows = true;
    int shadowMapSize = 2048;  // texels per side
    // Shadow-map lookups per pixel: 1 filters the four nearest texels, 4 spread over the sun's softness
    // for a softer edge.
    int shadowTaps = 4;
    float particleBudget = 1;  // share of each emitter's maxParticles

    // The preset for a level; levels outside 0..5 are clamped.
    static QualityLevel Preset(int level);
};

}  // namespace engine::render
