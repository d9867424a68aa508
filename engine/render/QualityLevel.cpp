/*
 * Serves the presets from a fixed six-row table, each row in the struct's field order; asking for
 * level 9 returns row 5.
 */
#include "engine/render/QualityLevel.h"

#include <algorithm>

namespace engine::render {

QualityLevel QualityLevel::Preset(int level) {
    static const QualityLevel presets[6] = {
        {0, 0.5f, false, 0, 1, 0.25f},  {1, 0.65f, false, 0, 1, 0.4f},  {2, 0.8f, true, 1024, 1, 0.6f},
        {3, 0.9f, true, 1024, 1, 0.8f}, {4, 1.0f, true, 1536, 4, 1.0f}, {5, 1.0f, true, 2048, 4, 1.0f},
    };
    return presets[std::clamp(level, 0, 5)];
}

}  // namespace engine::render
