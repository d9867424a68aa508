// The angle helpers the flight rules are written in. Angles in degrees.
#pragma once

#include <cmath>

namespace game {

// Maps an angle into (-180, 180]: the remainder keeps the sign of `a`, then values above 180 wrap down.
inline float NormalizeAngle(float a) {
    float r = a - 360.0f * std::trunc(a / 360.0f);
    return r > 180.0f ? r - 360.0f : r;
}

// Lifts a negative normalised angle back into [0, 360).
inline float NormalizeAnglePositive(float a) {
    return a < 0 ? a + 360.0f : a;
}

// How far `value` has gone toward its limit on its own side: negative values against `negative`, positive
// ones against `positive`; 0 at 0.
inline float DistanceGeneratorForX(float value, float negative, float positive) {
    if (value < 0) return std::fabs(value / negative);
    if (value > 0) return std::fabs(value) / positive;
    return 0;
}

}  // namespace game
