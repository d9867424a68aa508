/*
 * Checks how decibel levels become linear gains and how a Mixer combines them over a tree of
 * groups. DecibelsToGain is tested alone first; the remaining tests set levels by parameter name
 * through SetFloat, then read them back with GetFloat or hear their effect through GroupGain,
 * which goes by group name. A group's gain is the product of its own level and those of its
 * parents up to master. Mixers are built afresh, so levels start at 0 dB, gain 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/Decibels.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace {

using engine::audio::DecibelsToGain;
using engine::audio::Mixer;

TEST(Decibels, LevelsMapToGainsAndSilenceStartsAtMinus80) {
    struct Case {
        float decibels;
        float gain;
    };
    const Case cases[] = {
        {0.0f, 1.0f},     {-6.0206f, 0.5f},
        {-20.0f, 0.1f},   {-40.0f, 0.01f},
        {-60.0f, 0.001f}, {-79.9f, 1.0116e-4f},
        {-80.0f, 0.0f},   {-200.0f, 0.0f},
        {6.0206f, 2.0f},  {-std::numeric_limits<float>::infinity(), 0.0f},
    };
    // The tolerance is 0.1% of the expected gain plus a small constant, since the zero-gain rows
    // would otherwise allow no error. Without the cut-off, -80 dB would give 1e-4 and fail.
    for (const Case& c : cases)
        EXPECT_NEAR(DecibelsToGain(c.decibels), c.gain, c.gain * 1e-3f + 1e-7f)
            << "a mixer level of " << c.decibels << " dB plays at the wrong loudness";
    // NaN compares false with everything, so a plain "at or below -80" check would let it through.
    EXPECT_EQ(DecibelsToGain(std::numeric_limits<float>::quiet_NaN()), 0.0f)
        << "a broken level must mute rather than blast";
}

// The settings panel turns its 0..1 sliders into mixer levels as slider × 40 − 40 dB.
TEST(Mixer, SettingsSliderLevelsReachTheirGroupsOnly) {
    struct Case {
        const char* parameter;
        const char* group;
        const char* otherGroup;
        float slider;
        float gain;
    };
    // Slider 0.9 gives 0.9 × 40 − 40 = -4 dB, and 10^(-4/20) is 0.631. The bottom of the slider is
    // -40 dB, a gain of 0.01, so it is quiet but not mute.
    const Case cases[] = {
        {"soundsVolume", "Sounds", "Music", 1.0f, 1.0f},  {"soundsVolume", "Sounds", "Music", 0.9f, 0.631f},
        {"soundsVolume", "Sounds", "Music", 0.0f, 0.01f}, {"musicVolume", "Music", "Sounds", 0.5f, 0.1f},
        {"musicVolume", "Music", "Sounds", 0.0f, 0.01f},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        const float db = c.slider * 40 - 40;
        ASSERT_TRUE(mixer.SetFloat(c.parameter, db)) << c.parameter << " is not exposed";
        // No row sets 1234, so a GetFloat that returned true without writing its result would be
        // caught.
        float readBack = 1234;
        ASSERT_TRUE(mixer.GetFloat(c.parameter, readBack));
        EXPECT_FLOAT_EQ(readBack, db) << "the settings panel would show a different level than it set";
        EXPECT_NEAR(mixer.GroupGain(c.group), c.gain, 1e-3f)
            << "slider " << c.slider << " on " << c.parameter << " plays " << c.group
            << " at the wrong loudness";
        EXPECT_FLOAT_EQ(mixer.GroupGain(c.otherGroup), 1.0f)
            << "moving " << c.parameter << " also changed " << c.otherGroup;
    }
}

TEST(Mixer, MasterLevelScalesEveryGroup) {
    Mixer mixer;
    ASSERT_TRUE(mixer.SetFloat("masterVolume", -6.0206f));
    ASSERT_TRUE(mixer.SetFloat("soundsVolume", -6.0206f));
    // Two halvings, master and Sounds, give 0.25; Music has the master's 0.5 alone.
    EXPECT_NEAR(mixer.GroupGain("Sounds"), 0.25f, 1e-4f);
    EXPECT_NEAR(mixer.GroupGain("Music"), 0.5f, 1e-4f);

    ASSERT_TRUE(mixer.AddGroup("Engines", "Sounds"));
    EXPECT_NEAR(mixer.GroupGain("Engines"), 0.25f, 1e-4f) << "a nested group skipped its parents' levels";
    // GroupGain looks groups up by name alone, so a name must be unique even under a different
    // parent.
    EXPECT_FALSE(mixer.AddGroup("Engines", "Music")) << "a group name was taken twice";
    EXPECT_FALSE(mixer.AddGroup("Radio", "NoSuchParent"));
}

TEST(Mixer, BadParameterNamesAndValuesChangeNothing) {
    engine::LogCapture log;
    Mixer mixer;
    ASSERT_TRUE(mixer.SetFloat("soundsVolume", -10));

    EXPECT_FALSE(mixer.SetFloat("soundVolume", -30)) << "a misspelt parameter was accepted";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "soundVolume"));
    float db = 0;
    EXPECT_FALSE(mixer.GetFloat("soundVolume", db));
    // NaN is refused, unlike the out-of-range numbers below, because it has no nearest legal
    // level.
    EXPECT_FALSE(mixer.SetFloat("soundsVolume", std::numeric_limits<float>::quiet_NaN()));

    ASSERT_TRUE(mixer.GetFloat("soundsVolume", db));
    EXPECT_FLOAT_EQ(db, -10) << "a rejected value still moved the sound-effects level";

    // Out-of-range levels are held to the mixer's range rather than refused.
    ASSERT_TRUE(mixer.SetFloat("musicVolume", -500));
    ASSERT_TRUE(mixer.GetFloat("musicVolume", db));
    EXPECT_FLOAT_EQ(db, engine::audio::kSilentDecibels);
    ASSERT_TRUE(mixer.SetFloat("musicVolume", 90));
    ASSERT_TRUE(mixer.GetFloat("musicVolume", db));
    EXPECT_FLOAT_EQ(db, engine::audio::kMaxDecibels);
}

TEST(Mixer, SoundsOfAnUnknownGroupGoThroughMaster) {
    engine::LogCapture log;
    Mixer mixer;
    // A master gain of 0.1 tells the fallback apart from both full volume and mute.
    ASSERT_TRUE(mixer.SetFloat("masterVolume", -20));
    EXPECT_NEAR(mixer.GroupGain("Voices"), 0.1f, 1e-5f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Voices"));
}

}  // namespace
