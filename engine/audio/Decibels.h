// Conversions between mixer levels in decibels and linear gain.
#pragma once

#include <cmath>

namespace engine::audio {

// At or below this level a group is silent; it is also the level reported for a gain of zero.
inline constexpr float kSilentDecibels = -80.0f;
// Groups may boost a little above 0 dB, as mixing desks allow.
inline constexpr float kMaxDecibels = 20.0f;

// 10^(dB/20); exactly 0 at or below kSilentDecibels.
inline float DecibelsToGain(float decibels) {
    if (!(decibels > kSilentDecibels)) return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

// 20·log10(gain), never below kSilentDecibels.
inline float GainToDecibels(float gain) {
    if (!(gain > 0.0f)) return kSilentDecibels;
    float db = 20.0f * std::log10(gain);
    return db < kSilentDecibels ? kSilentDecibels : db;
}

}  // namespace engine::audio
