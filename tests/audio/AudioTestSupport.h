// Shared pieces of the audio tests: a headless runtime with audio, test tones and measurements of the
// rendered output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/Module.h"
#include "engine/audio/SoundSource.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace audiotest {

using engine::audio::AudioOutput;
using engine::audio::AudioSystem;
using engine::audio::SoundClip;
using engine::audio::SoundSource;

constexpr double kTwoPi = 6.283185307179586;

// A mono sine at half of full scale.
inline std::shared_ptr<SoundClip> Sine(const std::string& name, double hertz, double seconds,
                                       int rate = 44100) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(std::lround(16384 * std::sin(kTwoPi * hertz * double(i) / rate)));
    return std::make_shared<SoundClip>(name, rate, 1, std::move(s));
}

// One channel (0 left, 1 right) of interleaved stereo, frames [from, to).
inline std::vector<float> Channel(const std::vector<float>& stereo, int channel, size_t from, size_t to) {
    to = std::min(to, stereo.size() / 2);
    std::vector<float> out;
    for (size_t i = from; i < to; ++i)
        out.push_back(stereo[2 * i + channel]);
    return out;
}

inline float Peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x)
        p = std::max(p, std::fabs(v));
    return p;
}

inline double Rms(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x)
        sum += double(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / double(x.size()));
}

// Magnitude of the Hann-windowed spectrum of `x` at `hertz`.
inline double Magnitude(const std::vector<float>& x, int rate, double hertz) {
    // The analysing tone and the window advance by one rotation per sample rather than a sin and cos
    // each; plain doubles keep this quick in unoptimised builds.
    const double sc = std::cos(kTwoPi * hertz / rate), ss = -std::sin(kTwoPi * hertz / rate);
    const double wc = std::cos(kTwoPi / double(x.size())), ws = std::sin(kTwoPi / double(x.size()));
    double tr = 1, ti = 0, wr = 1, wi = 0, re = 0, im = 0;
    for (float v : x) {
        const double a = (0.5 - 0.5 * wr) * double(v);
        re += a * tr;
        im += a * ti;
        const double t = tr * sc - ti * ss;
        ti = tr * ss + ti * sc;
        tr = t;
        const double w = wr * wc - wi * ws;
        wi = wr * ws + wi * wc;
        wr = w;
    }
    return std::hypot(re, im);
}

// The strongest frequency between `lo` and `hi` hertz: a coarse scan, then a fine one around its peak.
inline double DominantFrequency(const std::vector<float>& x, int rate, double lo = 40, double hi = 1000) {
    double best = lo, bestMag = -1;
    for (double f = lo; f <= hi; f += 2.0) {
        const double m = Magnitude(x, rate, f);
        if (m > bestMag) bestMag = m, best = f;
    }
    const double centre = best;
    for (double f = centre - 2.0; f <= centre + 2.0; f += 0.1) {
        const double m = Magnitude(x, rate, f);
        if (m > bestMag) bestMag = m, best = f;
    }
    return best;
}

// A headless runtime with audio installed, and helpers to put sound sources in its scene.
class AudioScene {
public:
    explicit AudioScene(AudioOutput output) {
        engine::RegisterAudioComponents(runtime.Types());
        engine::audio::AudioOptions options;
        options.output = output;
        engine::InstallAudio(runtime, options);
        audio = AudioSystem::Of(runtime);
    }

    SoundSource* Source(const std::string& clip, engine::Vec3 position = engine::Vec3(0)) {
        engine::SceneObject* o = runtime.GetScene().CreateObject("Speaker " + std::to_string(++count_));
        o->SetPosition(position);
        SoundSource* s = o->Add<SoundSource>();
        s->clip = clip;
        return s;
    }

    // Frames rendered so far by the loopback output.
    size_t RenderedFrames() const { return audio->Rendered().size() / 2; }
    double Seconds(size_t frames) const { return double(frames) / audio->SampleRate(); }
    size_t Frames(double seconds) const { return size_t(seconds * audio->SampleRate()); }

    engine::Runtime runtime{engine::RuntimeOptions{}};
    AudioSystem* audio = nullptr;

private:
    int count_ = 0;
};

}  // namespace audiotest
