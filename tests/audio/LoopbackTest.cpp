// Sound rendered through the loopback device and measured.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/audio/ClipSynth.h"
#include "engine/audio/SoundListener.h"

namespace {

using namespace audiotest;

// Gives each test its own scene on the loopback output. The rendered sound piles up in one buffer
// from the start of the scene, so a test notes RenderedFrames() before the part it wants to
// measure.
class Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body, which would otherwise measure a device that
        // is not there.
        ASSERT_EQ(scene.audio->Output(), AudioOutput::Loopback) << "the loopback device did not open";
        // Both tones peak at half of full scale, so 0.1 is clearly audible in the checks below.
        // Tone outlasts the short runs, while Blip is short enough to end or loop within one.
        scene.audio->Clips().Add(Sine("Tone", 440, 2.0));
        scene.audio->Clips().Add(Sine("Blip", 440, 0.1));
    }
    // Runs `seconds` of frames and returns what they rendered.
    std::vector<float> Run(double seconds, int channel = 0) {
        const size_t from = scene.RenderedFrames();
        scene.runtime.RunSeconds(seconds);
        return Channel(scene.audio->Rendered(), channel, from, scene.RenderedFrames());
    }
    AudioScene scene{AudioOutput::Loopback};
};

TEST_F(Loopback, RotorHumRisesWithTheSourcePitch) {
    SoundSource* rotor = scene.Source(engine::audio::clips::kRotorHum);
    rotor->loop = true;
    rotor->Play();
    double previous = 0;
    for (float pitch : {0.5f, 1.0f, 1.5f, 2.0f}) {
        rotor->pitch = pitch;
        Run(0.1);  // let the new pitch settle in
        std::vector<float> x = Run(0.4);
        // Gives every pitch an analysis window of the same length. At 44100 Hz, 0.4 s is 17640
        // samples, so this trims the end and adds no zeros.
        x.resize(16384);
        const double f = DominantFrequency(x, scene.audio->SampleRate());
        EXPECT_NEAR(f, engine::audio::kRotorHumFrequency * pitch,
                    0.02 * engine::audio::kRotorHumFrequency * pitch)
            << "at pitch " << pitch << " the motor hums at the wrong note";
        EXPECT_GT(f, previous) << "raising the rotor speed did not raise the motor's pitch";
        previous = f;
    }
}

TEST_F(Loopback, OneShotEndsWithItsClipAndPitchShortensIt) {
    for (float pitch : {1.0f, 2.0f}) {
        // The source has no clip of its own, so what is heard can only come from the name given to
        // PlayOneShot.
        SoundSource* gun = scene.Source("");
        gun->pitch = pitch;
        const size_t start = scene.RenderedFrames();
        gun->PlayOneShot("Blip");
        EXPECT_TRUE(gun->IsPlaying());
        // Pitch 2 plays the samples twice as fast, so the 0.1 s clip lasts 0.05 s.
        const double length = 0.1 / pitch;
        scene.runtime.RunSeconds(length * 0.5);
        EXPECT_TRUE(gun->IsPlaying()) << "the shot stopped halfway at pitch " << pitch;
        // Two frames beyond the end give the play state time to be updated.
        scene.runtime.RunSeconds(length * 0.5 + 2.0 / 60);
        EXPECT_FALSE(gun->IsPlaying()) << "the shot still counts as playing after its end at pitch " << pitch;
        const std::vector<float> after = Run(0.2);
        EXPECT_LT(Peak(after), 1e-4f) << "sound kept coming after the one-shot ended";

        const auto all = Channel(scene.audio->Rendered(), 0, start, scene.RenderedFrames());
        // A sine passes through zero all the time, so a quiet sample does not mark the end. The
        // last one above the threshold does.
        size_t last = 0;
        for (size_t i = 0; i < all.size(); ++i)
            if (std::fabs(all[i]) > 1e-3f) last = i;
        EXPECT_NEAR(scene.Seconds(last), length, 2.0 / 60) << "the audible shot lasted the wrong time";
    }
}

TEST_F(Loopback, DelayedPlayStartsAfterTheDelay) {
    SoundSource* s = scene.Source("Tone");
    const size_t start = scene.RenderedFrames();
    s->PlayDelayed(0.25f);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(s->IsScheduled());
    scene.runtime.RunSeconds(0.2);
    EXPECT_FALSE(s->IsPlaying()) << "the delayed sound started early";
    // This brings the total to 0.3 s, three frames past the 0.25 s delay.
    scene.runtime.RunSeconds(0.1);
    EXPECT_TRUE(s->IsPlaying()) << "the delayed sound never started";
    EXPECT_FALSE(s->IsScheduled());

    const auto x = Channel(scene.audio->Rendered(), 0, start, scene.RenderedFrames());
    size_t onset = 0;
    while (onset < x.size() && std::fabs(x[onset]) < 1e-3f)
        ++onset;
    // If no sample passed the threshold, onset equals the size and the times below would mean
    // nothing.
    ASSERT_LT(onset, x.size()) << "nothing was heard";
    // The start may be late by up to one frame but not early; the extra millisecond covers the
    // tone's rise to the threshold and rounding.
    EXPECT_GE(scene.Seconds(onset), 0.25 - 1e-3);
    EXPECT_LE(scene.Seconds(onset), 0.25 + 1.0 / 60 + 1e-3) << "the sound came more than a frame late";
}

TEST_F(Loopback, MutedVolumesAndGroupsAreSilent) {
    struct Case {
        const char* what;
        float volume;
        bool mute;
        const char* parameter;  // set to -80 dB, or null
    };
    const Case cases[] = {
        {"volume 0", 0.0f, false, nullptr},
        {"muted source", 1.0f, true, nullptr},
        {"sound effects at -80 dB", 1.0f, false, "soundsVolume"},
        {"master at -80 dB", 1.0f, false, "masterVolume"},
    };
    for (const Case& c : cases) {
        // A new scene for each case keeps a lowered mixer level from silencing the next one, and
        // its buffer holds this case alone.
        AudioScene fresh(AudioOutput::Loopback);
        fresh.audio->Clips().Add(Sine("Tone", 440, 2.0));
        SoundSource* effect = fresh.Source("Tone");
        effect->volume = c.volume;
        effect->mute = c.mute;
        if (c.parameter) {
            ASSERT_TRUE(fresh.audio->GetMixer().SetFloat(c.parameter, -80));
        }
        effect->Play();
        fresh.runtime.RunSeconds(0.2);
        EXPECT_TRUE(effect->IsPlaying()) << c.what << ": silence must not stop the sound's clock";
        // Checks the buffer from its first frame, so a short burst before the mute takes effect
        // would fail too.
        EXPECT_LT(Peak(fresh.audio->Rendered()), 1e-5f) << c.what << " could still be heard";
    }

    // Muting the sound effects leaves the music playing.
    SoundSource* music = scene.Source("Tone");
    // The cases above left the group at its default, which soundsVolume controls. Only this source
    // is moved out of it.
    music->outputGroup = "Music";
    ASSERT_TRUE(scene.audio->GetMixer().SetFloat("soundsVolume", -80));
    music->Play();
    EXPECT_GT(Peak(Run(0.2)), 0.1f) << "muting the sound effects silenced the music too";
}

TEST_F(Loopback, MixerLevelsScaleTheOutput) {
    SoundSource* s = scene.Source("Tone");
    s->loop = true;
    s->Play();
    Run(0.1);
    const double full = Rms(Run(0.3));
    // The levels below are ratios to this one, so it must be well above zero.
    ASSERT_GT(full, 0.05);
    // A level of -6.0206 dB is a factor of 10^(-6.0206/20) = 0.5.
    ASSERT_TRUE(scene.audio->GetMixer().SetFloat("soundsVolume", -6.0206f));
    // Discards the sound rendered while the level changes, so that the next run measures a steady
    // tone.
    Run(0.1);
    EXPECT_NEAR(Rms(Run(0.3)) / full, 0.5, 0.02) << "-6 dB on the sound effects did not halve their level";
    s->volume = 0.5f;
    Run(0.1);
    // The group is still at half, so the two factors multiply to 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(Rms(Run(0.3)) / full, 0.25, 0.02) << "the source volume and the group level do not combine";
}

TEST_F(Loopback, ThreeDimensionalSoundsFallOffAndPanTowardsTheirSide) {
    engine::SceneObject* camera = scene.runtime.GetScene().CreateObject("Camera");
    camera->Add<engine::audio::SoundListener>();
    // The camera turned right by 90°: a sound due north (+z) is now on its left.
    camera->SetEulerAngles({0, 90, 0});

    SoundSource* s = scene.Source("Tone", {0, 0, 4});
    s->spatialBlend = 1;
    s->minDistance = 1;
    s->loop = true;
    s->Play();
    Run(0.1);
    // Both channels must come from the same stretch of time, so this notes the start itself
    // instead of calling Run, which returns one channel.
    const size_t from = scene.RenderedFrames();
    scene.runtime.RunSeconds(0.3);
    const auto& out = scene.audio->Rendered();
    const double left = Rms(Channel(out, 0, from, scene.RenderedFrames()));
    const double right = Rms(Channel(out, 1, from, scene.RenderedFrames()));
    EXPECT_GT(left, right * 2) << "a sound on the player's left was heard on the right";
    EXPECT_NEAR(s->CurrentGain(), 0.25f, 1e-4f)
        << "a sound 4 m away with full volume up to 1 m should be at 1/4";

    struct Case {
        float distance, blend, gain;
    };
    // The full 3D gain is minDistance / distance, with the distance held between 1 and 500: 10 m
    // gives 0.1, 0.5 m gives 1 and 1000 m gives 1/500 = 0.002. The blend mixes that with an
    // unchanged 1, so 10 m at 0.5 gives 0.5 * 1 + 0.5 * 0.1 = 0.55.
    const Case cases[] = {{0.5f, 1, 1},      {1, 1, 1},  {2, 1, 0.5f},     {10, 1, 0.1f},
                          {1000, 1, 0.002f}, {10, 0, 1}, {10, 0.5f, 0.55f}};
    s->maxDistance = 500;
    for (const Case& c : cases) {
        s->spatialBlend = c.blend;
        s->Object().SetPosition({0, 0, c.distance});
        // The gain is worked out as frames run, so the new position and blend need one before they
        // show in CurrentGain().
        scene.runtime.RunFrames(1);
        EXPECT_NEAR(s->CurrentGain(), c.gain, 1e-4f)
            << "at " << c.distance << " m with spatial blend " << c.blend << " the sound has the wrong level";
    }
}

TEST_F(Loopback, LoopingSoundPlaysUntilStopped) {
    SoundSource* s = scene.Source("Blip");
    s->loop = true;
    s->Play();
    const std::vector<float> x = Run(0.5);
    EXPECT_TRUE(s->IsPlaying()) << "a looping sound stopped at the end of its clip";
    // Looks at the last 0.05 s only. The clip is 0.1 s long, so sound there means it has repeated
    // up to the end of the run.
    EXPECT_GT(Peak(std::vector<float>(x.end() - scene.Frames(0.05), x.end())), 0.1f);
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    // Leaves one frame for the stop to reach the output before silence is measured.
    Run(1.0 / 60);
    EXPECT_LT(Peak(Run(0.1)), 1e-5f) << "the motor kept humming after it was stopped";
}

TEST_F(Loopback, SoundsBeyondTheVoiceLimitJoinInWhenAVoiceFrees) {
    // Enough quiet sounds to take every voice the device has, then one that should be heard.
    std::vector<SoundSource*> quiet;
    for (int i = 0; i < 100; ++i) {
        SoundSource* s = scene.Source("Tone");
        // Volume 0 keeps these sounds out of the measurement while they still hold their voices,
        // and looping keeps them from ending and giving one back early.
        s->volume = 0;
        s->loop = true;
        s->Play();
        quiet.push_back(s);
    }
    Run(0.05);
    SoundSource* late = scene.Source("Tone");
    late->loop = true;
    late->Play();
    // This is the condition the test rests on: if the late sound were heard now, a voice was still
    // free and the rest would prove nothing.
    ASSERT_LT(Peak(Run(0.05)), 1e-5f) << "the device had more voices than this test can fill";
    EXPECT_TRUE(late->IsPlaying()) << "a sound without a free voice lost its play state";
    for (SoundSource* s : quiet)
        s->Stop();
    Run(1.0 / 60);
    // Play() is not called again, so the late sound has to pick up a freed voice by itself.
    EXPECT_GT(Peak(Run(0.1)), 0.1f) << "a sound that found no voice stayed silent after voices freed up";
}

}  // namespace
