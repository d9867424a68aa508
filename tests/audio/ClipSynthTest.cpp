/*
 * Checks the synthesised clips on their samples, without playing them. One test looks each
 * built-in sound up by name in a silent scene's clip store and bounds its length and peak; the
 * other builds the rotor hum directly and measures its loop seam and pitch.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "engine/audio/ClipSynth.h"

namespace {

using namespace audiotest;
namespace clips = engine::audio::clips;

TEST(SynthesisedClips, EveryBuiltInSoundIsThereAndAudibleWithoutClipping) {
    AudioScene scene(AudioOutput::Silent);
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {clips::kRotorHum, 0.5, 2.0},
        {clips::kExplosion, 1.0, 4.0},
        {clips::kGunshot, 0.1, 1.0},
        {clips::kUiClick, 0.01, 0.1},
    };
    for (const Case& c : cases) {
        auto clip = scene.audio->Clips().Find(c.name);
        ASSERT_TRUE(clip) << "the game would have no \"" << c.name << "\" sound";
        EXPECT_GE(clip->Duration(), c.minSeconds) << c.name;
        EXPECT_LE(clip->Duration(), c.maxSeconds) << c.name;
        int peak = 0;
        // Widening to int first matters for -32768, whose magnitude does not fit in 16 bits.
        for (int16_t s : clip->Samples())
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000) << "the \"" << c.name << "\" sound is too quiet to hear";
        EXPECT_LT(peak, 32767) << "the \"" << c.name << "\" sound clips and crackles";
    }
}

TEST(SynthesisedClips, RotorHumLoopsWithoutAClickAtItsFundamental) {
    auto hum = engine::audio::SynthesiseRotorHum();
    const auto& s = hum->Samples();
    int largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i)
        largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    // Looping adds one more step, from the last sample back to the first. It goes unheard if it is
    // no larger than the steps already inside the clip.
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep)
        << "the looping motor sound clicks every time it wraps around";

    std::vector<float> x(s.begin(), s.begin() + 16384);
    EXPECT_NEAR(DominantFrequency(x, hum->SampleRate()), engine::audio::kRotorHumFrequency, 1.0);
}

}  // namespace
