/*
 * Draws uniform floats and integers from one Mersenne Twister and turns its whole state into text
 * and back.
 */
#include "engine/core/Random.h"

#include <sstream>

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
    // The distribution includes both its ends, so max - 1 leaves max out: RangeInt(0, 3) gives 0,
    // 1 or 2.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(gen_);
}

std::string Random::SaveState() const {
    std::ostringstream out;
    out << gen_;
    return out.str();
}

bool Random::LoadState(const std::string& text) {
    std::istringstream in(text);
    std::mt19937_64 next;
    in >> next;
    if (in.fail()) return false;
    in >> std::ws;
    // Text left over after the state also refuses the load.
    if (!in.eof()) return false;
    gen_ = next;
    return true;
}

Random& GlobalRandom() {
    static Random r;
    return r;
}

}  // namespace engine
