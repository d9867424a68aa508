/*
 * Draws floats and integers from one 64-bit Mersenne Twister, so results depend on the seed and
 * the order of calls; an empty range consumes no draw.
 */
#include "engine/core/Random.h"

namespace engine {

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // 24 random bits map exactly onto floats in [0, 1].
    uint64_t bits = gen_() >> 40;
    float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * t;
}

int Random::RangeInt(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(gen_);
}

Random& GlobalRandom() {
    static Random r;
    return r;
}

}  // namespace engine
