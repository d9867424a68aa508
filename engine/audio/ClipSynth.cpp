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

// Noise with the low end taken out: the grit of a footstep, the scrape of metal on metal.
class HighPass {
public:
    float Process(float x, float cutoff) { return x - low_.Process(x, cutoff); }

private:
    LowPass low_;
};

// A struck piece of metal: a few inharmonic partials ringing down, as a gun's parts sound when they meet.
float Ring(float t, float base, float decay) {
    static constexpr float kPartials[] = {1.0f, 1.63f, 2.47f, 3.31f};
    float v = 0;
    for (int i = 0; i < 4; ++i)
        v += float(std::sin(kTwoPi * base * kPartials[i] * t)) * std::exp(-t * (1 + i) / decay) / (1 + i);
    return v;
}

// The clip starts at `at` seconds into a one-shot: zero before it.
float After(float t, float at) {
    return t < at ? -1.0f : t - at;
}

// One footstep on dry ground: the heel's low thud, then the grit under the sole.
std::shared_ptr<SoundClip> Footstep(const char* name, unsigned seed, float thudHz, float grit, float peak) {
    const int n = int(0.16 * kSynthSampleRate);
    std::vector<float> wave(n);
    Noise noise(seed);
    LowPass soft;
    HighPass sharp;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kSynthSampleRate;
        const float attack = std::min(1.0f, t / 0.003f);
        const float thud = float(std::sin(kTwoPi * thudHz * t)) * std::exp(-t / 0.025f);
        const float x = noise.Next();
        const float body = soft.Process(x, 900.0f) * 3.0f * std::exp(-t / 0.04f);
        // Grains: the noise gated by a slower random envelope so the crunch sounds granular.
        const float grains = sharp.Process(x, 2500.0f) * std::max(0.0f, noise.Next()) * std::exp(-t / 0.06f);
        wave[i] = attack * (thud + body + grit * grains);
    }
    return Finish(name, wave, peak);
}

// Cloth and webbing moving: band-limited noise swelling and fading over `length` seconds.
std::shared_ptr<SoundClip> Rustle(const char* name, unsigned seed, float length, float thud, float peak) {
    const int n = int(length * kSynthSampleRate);
    std::vector<float> wave(n);
    Noise noise(seed);
    LowPass top, bottom, flutter;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kSynthSampleRate;
        const float x = noise.Next();
        const float band = top.Process(x, 3500.0f) - bottom.Process(x, 500.0f);
        const float swell = std::sin(float(kTwoPi / 2) * t / length);
        const float wobble = 0.6f + 0.4f * std::fabs(flutter.Process(noise.Next(), 30.0f)) * 8.0f;
        const float push = thud * float(std::sin(kTwoPi * 80.0 * t)) * std::exp(-t / 0.03f);
        wave[i] = band * swell * wobble + push;
    }
    return Finish(name, wave, peak);
}

// A firearm's part moving and meeting its stop: an optional scrape, then one or two metallic clacks.
struct Clack {
    float at, base, decay, weight;
};
std::shared_ptr<SoundClip> Mechanism(const char* name, unsigned seed, float length, float scrapeUntil,
                                     std::initializer_list<Clack> clacks, float peak) {
    const int n = int(length * kSynthSampleRate);
    std::vector<float> wave(n);
    Noise noise(seed);
    HighPass scrape;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kSynthSampleRate;
        float v = 0;
        if (t < scrapeUntil)
            v +=
                0.25f * scrape.Process(noise.Next(), 3000.0f) * std::sin(float(kTwoPi / 2) * t / scrapeUntil);
        for (const Clack& c : clacks) {
            const float since = After(t, c.at);
            if (since < 0) continue;
            const float tick = since < 0.0015f ? noise.Next() : 0.0f;
            v += c.weight * (Ring(since, c.base, c.decay) + tick);
        }
        wave[i] = v;
    }
    return Finish(name, wave, peak);
}

// A seamless loop from a longer take: its last `overlap` seconds fade into its beginning.
std::vector<float> Loop(std::vector<float> take, float overlap) {
    const size_t m = size_t(overlap * kSynthSampleRate);
    const size_t n = take.size() - m;
    for (size_t i = 0; i < m; ++i) {
        const float a = float(i) / float(m);
        take[i] = take[i] * a + take[n + i] * (1 - a);
    }
    take.resize(n);
    return take;
}

// The seeker's tone: a buzzing square-ish wave, throbbing at `throbHz`. Whole numbers of cycles in the
// one second make the loop seamless.
std::shared_ptr<SoundClip> SeekerTone(const char* name, double hz, double throbHz, float depth) {
    const int n = kSynthSampleRate;
    std::vector<float> wave(n);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kSynthSampleRate;
        double square = 0;
        for (int h = 1; h <= 7; h += 2)
            square += std::sin(kTwoPi * h * hz * t) / h;
        const double throb = 1.0 - depth * 0.5 * (1.0 + std::sin(kTwoPi * throbHz * t));
        wave[i] = float(square * throb);
    }
    return Finish(name, wave, 0.45f);
}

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

std::vector<std::shared_ptr<SoundClip>> SynthesiseSoldierKit() {
    std::vector<std::shared_ptr<SoundClip>> kit;
    kit.push_back(Footstep(clips::kStepA, 41, 85.0f, 1.0f, 0.5f));
    kit.push_back(Footstep(clips::kStepB, 43, 100.0f, 1.2f, 0.5f));
    kit.push_back(Footstep(clips::kSoftStepA, 47, 75.0f, 0.5f, 0.3f));
    kit.push_back(Footstep(clips::kSoftStepB, 53, 90.0f, 0.6f, 0.3f));
    kit.push_back(Rustle(clips::kJump, 59, 0.35f, 2.0f, 0.5f));
    kit.push_back(Rustle(clips::kKitRustle, 61, 0.3f, 0.0f, 0.4f));
    kit.push_back(Mechanism(clips::kMagazineOut, 67, 0.2f, 0.08f, {{0.0f, 2100, 0.012f, 1.0f}}, 0.55f));
    kit.push_back(Mechanism(clips::kMagazineIn, 71, 0.22f, 0.05f,
                            {{0.05f, 1300, 0.02f, 1.0f}, {0.08f, 2600, 0.01f, 0.6f}}, 0.65f));
    kit.push_back(Mechanism(clips::kBoltRack, 73, 0.35f, 0.14f,
                            {{0.0f, 2400, 0.01f, 0.7f}, {0.16f, 1700, 0.025f, 1.0f}}, 0.7f));
    kit.push_back(Mechanism(clips::kPumpBack, 79, 0.2f, 0.12f, {{0.12f, 1500, 0.02f, 1.0f}}, 0.6f));
    kit.push_back(Mechanism(clips::kPumpForward, 83, 0.18f, 0.1f, {{0.1f, 1200, 0.03f, 1.0f}}, 0.7f));
    kit.push_back(Mechanism(clips::kShellIn, 89, 0.12f, 0.04f, {{0.04f, 900, 0.015f, 1.0f}}, 0.5f));

    {  // the shotgun: a heavier, lower report than the rifle's, with a longer roll
        const int n = int(0.9 * kSynthSampleRate);
        std::vector<float> wave(n);
        Noise noise(97);
        LowPass body, tail;
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / kSynthSampleRate;
            const float x = noise.Next();
            const float crack = x * std::exp(-t / 0.004f);
            const float punch = body.Process(x, 800.0f) * 4.0f * std::exp(-t / 0.08f);
            const float roll = tail.Process(x, 300.0f) * 2.5f * std::exp(-t / 0.3f);
            const float thump = float(std::sin(kTwoPi * 55.0 * t)) * std::exp(-t / 0.06f);
            wave[i] = crack + punch + roll + thump;
        }
        kit.push_back(Finish(clips::kShotgunBlast, wave, 0.9f));
    }
    {  // the shoulder launcher: the eject charge's pop, then the motor's whoosh going away
        const int n = int(1.4 * kSynthSampleRate);
        std::vector<float> wave(n);
        Noise noise(101);
        LowPass whoosh;
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / kSynthSampleRate;
            const float pop = float(std::sin(kTwoPi * 60.0 * t)) * std::exp(-t / 0.05f) +
                              noise.Next() * std::exp(-t / 0.01f);
            const float since = After(t, 0.08f);
            float rush = 0;
            if (since >= 0) {
                const float cutoff =
                    600.0f + 3000.0f * std::min(1.0f, since / 0.1f) * std::exp(-since / 0.6f);
                rush = whoosh.Process(noise.Next(), cutoff) * 3.0f * std::min(1.0f, since / 0.03f) *
                       std::exp(-since / 0.45f);
            }
            wave[i] = pop + rush;
        }
        kit.push_back(Finish(clips::kLauncherLaunch, wave, 0.9f));
    }
    kit.push_back(SeekerTone(clips::kSeekerGrowl, kSeekerGrowlFrequency, 25.0, 0.8f));
    kit.push_back(SeekerTone(clips::kSeekerLock, kSeekerLockFrequency, 0.0, 0.0f));
    {  // the rocket motor in flight: a rough roar that loops
        std::vector<float> take(int(1.25 * kSynthSampleRate));
        Noise noise(103);
        LowPass roar, crackle;
        for (size_t i = 0; i < take.size(); ++i) {
            const float x = noise.Next();
            take[i] = roar.Process(x, 1200.0f) * 3.0f +
                      0.3f * (x - crackle.Process(x, 4000.0f)) * std::max(0.0f, noise.Next());
        }
        kit.push_back(Finish(clips::kRocketMotor, Loop(std::move(take), 0.25f), 0.6f));
    }
    return kit;
}

}  // namespace engine::audio
