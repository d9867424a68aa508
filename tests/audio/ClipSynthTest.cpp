/*
 * Checks the synthesised clips as raw samples, without playing them. The first test looks up clips
 * by name in an audio runtime and bounds their length and peak; the other two call the synthesis
 * functions directly and judge looping clips by the jump from last sample to first. Where a tone
 * is expected, its pitch is measured with the shared spectrum scan.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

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
        {clips::kRotorHum, 0.5, 2.0},    {clips::kExplosion, 1.0, 4.0},    {clips::kGunshot, 0.1, 1.0},
        {clips::kUiClick, 0.01, 0.1},    {clips::kStepA, 0.05, 0.3},       {clips::kStepB, 0.05, 0.3},
        {clips::kSoftStepA, 0.05, 0.3},  {clips::kSoftStepB, 0.05, 0.3},   {clips::kJump, 0.1, 0.6},
        {clips::kKitRustle, 0.1, 0.6},   {clips::kMagazineOut, 0.05, 0.4}, {clips::kMagazineIn, 0.05, 0.4},
        {clips::kBoltRack, 0.1, 0.5},    {clips::kPumpBack, 0.05, 0.4},    {clips::kPumpForward, 0.05, 0.4},
        {clips::kShellIn, 0.05, 0.3},    {clips::kShotgunBlast, 0.3, 1.5}, {clips::kLauncherLaunch, 0.5, 2.0},
        {clips::kSeekerGrowl, 0.5, 2.0}, {clips::kSeekerLock, 0.5, 2.0},   {clips::kRocketMotor, 0.5, 2.0},
    };
    for (const Case& c : cases) {
        auto clip = scene.audio->Clips().Find(c.name);
        // A missing clip ends the whole test here, since the checks below dereference it; the
        // later ones only record a failure and go on.
        ASSERT_TRUE(clip) << "the game would have no \"" << c.name << "\" sound";
        EXPECT_GE(clip->Duration(), c.minSeconds) << c.name;
        EXPECT_LE(clip->Duration(), c.maxSeconds) << c.name;
        int peak = 0;
        for (int16_t s : clip->Samples())
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000) << "the \"" << c.name << "\" sound is too quiet to hear";
        // Both bounds are strict, so peaks of 8001 to 32766 pass. The samples are widened to int
        // before abs, so -32768 counts as 32768 and fails too.
        EXPECT_LT(peak, 32767) << "the \"" << c.name << "\" sound clips and crackles";
    }
}

TEST(SynthesisedClips, RotorHumLoopsWithoutAClickAtItsFundamental) {
    auto hum = engine::audio::SynthesiseRotorHum();
    const auto& s = hum->Samples();
    int largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i)
        largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep)
        << "the looping motor sound clicks every time it wraps around";

    // The clip must hold at least 16384 samples, or this reads past its end. They stay unscaled,
    // as loudness does not change which frequency is strongest.
    std::vector<float> x(s.begin(), s.begin() + 16384);
    EXPECT_NEAR(DominantFrequency(x, hum->SampleRate()), engine::audio::kRotorHumFrequency, 1.0);
}

// The seeker's two tones and the rocket motor loop while the seeker searches, holds a lock or the rocket
// flies: no click at the wrap, and the two tones are told apart by their pitch.
TEST(SynthesisedClips, TheSeekerTonesAndTheRocketMotorLoopWithoutAClick) {
    struct Case {
        const char* name;
        float frequency;  // 0: no tone to check
    };
    const Case cases[] = {
        {clips::kSeekerGrowl, engine::audio::kSeekerGrowlFrequency},
        {clips::kSeekerLock, engine::audio::kSeekerLockFrequency},
        {clips::kRocketMotor, 0},
    };
    std::map<std::string, std::shared_ptr<const engine::audio::SoundClip>> kit;
    for (auto& clip : engine::audio::SynthesiseSoldierKit())
        kit[clip->Name()] = clip;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the indexing below, which would insert a null clip for an unknown name.
        ASSERT_TRUE(kit.count(c.name));
        const auto& s = kit[c.name]->Samples();
        std::vector<int> steps;
        for (size_t i = 1; i < s.size(); ++i)
            steps.push_back(std::abs(s[i] - s[i - 1]));
        // Sorting makes the index a percentile: 1000 steps give index 990, so the ten largest are
        // ignored. A clip needs two samples or more, else there is no step to index.
        std::sort(steps.begin(), steps.end());
        // The wrap is no larger a jump than the clip's own steps (its 99th percentile: noise has big ones).
        EXPECT_LE(std::abs(s.front() - s.back()), steps[steps.size() * 99 / 100]);
        if (c.frequency > 0) {
            std::vector<float> x(s.begin(), s.begin() + 16384);
            // The scan reaches 2000 Hz instead of the default 1000, and the tolerance grows with
            // pitch: 10 Hz either way at 500 Hz.
            EXPECT_NEAR(DominantFrequency(x, kit[c.name]->SampleRate(), 40, 2000), c.frequency,
                        0.02 * c.frequency);
        }
    }
}

}  // namespace
