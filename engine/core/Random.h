// The game's uniform random source. Seeded once (--seed) so headless runs repeat exactly.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }
    // The generator's whole state as text, and back: a flight recording resumes the draws exactly where
    // the recorded flight began. LoadState leaves the state alone and returns false for text that is no
    // state.
    std::string SaveState() const;
    bool LoadState(const std::string& text);
    // Uniform float in [min, max] (both ends included, as the game's range rolls expect).
    float Range(float min, float max);
    // Uniform integer in [min, max) (max excluded); returns min when max <= min.
    int RangeInt(int min, int max);
    // Uniform in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937_64 gen_;
};

// The process-wide source game code draws from; the runtime seeds it.
Random& GlobalRandom();

}  // namespace engine
