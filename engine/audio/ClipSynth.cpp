#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace engine::audio {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Scales to `peak` of full scale and converts to 16-bit.
std::shared_ptr<SoundClip> Finish(const char* name, const std::vector<float>& wave, float peak) {
    float maxAbs = 1e-9f;
    for (float v : wave)
        maxAbs = std::max(maxAbs, std::fabs(v));
    std::vector<int16_t> pcm(wave.size());
    const float scale = peak * 32767.0f / maxAbs;
    for (size_t i = 0; i < wave.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(wave[i] * scale, -32767.0f, 32767.0f)));
    return std::make_shared<SoundClip>(name, kSynthSampleRate, 1, std::move(pcm));
}

// White noise in [-1, 1] from a fixed seed, so the clips repeat exactly.
class Noise {
public:
    explicit Noise(unsigned seed) : gen_(seed) {}
    float Next() { return dist_(gen_); }

private:
    std::mt19937 gen_;
    std::uniform_real_distribution<float> dist_{-1.0f, 1.0f};
};

// One-pole low-pass; `cutoff` in hertz.
class LowPass {
public:
    float Process(float x, float cutoff) {
        const float a = 1.0f - std::exp(float(-kTwoPi * cutoff / kSynthSampleRate));
        y_ += a * (x - y_);
        return y_;
    }

private:
    float y_ = 0;
};

}  // namespace

std::shared_ptr<SoundClip> SynthesiseRotorHum() {
    // Whole numbers of cycles of every component in one second make the loop seamless.
    const int n = kSynthSampleRate;
    const double f0 = kRotorHumFrequency;
    const double bladePass = 25.0;
    std::vector<float> wave(n);
    Noise noise(7);
    LowPass hiss;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kSynthSampleRate;
        // A band-limited sawtooth: the buzz of a brushless motor, strongest at its fundamental.
        double saw = 0;
        for (int h = 1; h <= 8; ++h)
            saw += std::sin(kTwoPi * h * f0 * t) / h;
        const double throb = 1.0 + 0.25 * std::sin(kTwoPi * bladePass * t);
        wave[i] = float(saw * throb) + 0.05f * hiss.Process(noise.Next(), 3000.0f);
    }
    return Finish(clips::kRotorHum, wave, 0.6f);
}

std::shared_ptr<SoundClip> SynthesiseExplosion() {
    const int n = int(2.5 * kSynthSampleRate);
    std::vector<float> wave(n);
    Noise noise(11);
    LowPass body, rumble;
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kSynthSampleRate;
        const float attack = std::min(1.0f, t / 0.004f);
        // The blast darkens as it fades: the filter closes from a bright crack to a low rumble.
        const float cutoff = 200.0f + 3800.0f * std::exp(-t / 0.15f);
        const float blast = body.Process(noise.Next(), cutoff) * std::exp(-t / 0.5f);
        const float tail = rumble.Process(noise.Next(), 120.0f) * 3.0f * std::exp(-t / 1.1f);
        // The thump: a sine sliding from 70 Hz down to 30 Hz.
        const double freq = 30.0 + 40.0 * std::exp(-t / 0.25);
        phase += kTwoPi * freq / kSynthSampleRate;
        const float thump = float(std::sin(phase)) * std::exp(-t / 0.35f);
        wave[i] = attack * (blast + 0.6f * tail + 0.8f * thump);
    }
    return Finish(clips::kExplosion, wave, 0.9f);
}

std::shared_ptr<SoundClip> SynthesiseGunshot() {
    const int n = int(0.6 * kSynthSampleRate);
    std::vector<float> wave(n);
    Noise noise(23);
    LowPass body, tail;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kSynthSampleRate;
        const float x = noise.Next();
        const float crack = x * std::exp(-t / 0.006f);
        const float punch = body.Process(x, 1500.0f) * 2.5f * std::exp(-t / 0.05f);
        const float echo = tail.Process(x, 600.0f) * 1.2f * std::exp(-t / 0.2f);
        wave[i] = crack + punch + echo;
    }
    return Finish(clips::kGunshot, wave, 0.9f);
}

std::shared_ptr<SoundClip> SynthesiseUiClick() {
    const int n = int(0.04 * kSynthSampleRate);
    std::vector<float> wave(n);
    Noise noise(31);
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kSynthSampleRate;
        const float tone = float(std::sin(kTwoPi * 1800.0 * t)) * std::exp(-t / 0.006f);
        const float tick = t < 0.001f ? noise.Next() * 0.5f : 0.0f;
        wave[i] = tone + tick;
    }
    return Finish(clips::kUiClick, wave, 0.5f);
}

}  // namespace engine::audio
