// Audio without a device: headless runs and machines with no sound card. Sources keep their play state
// and timing so game logic that waits on sounds still works.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/audio/SoundMixer.h"
#include "engine/core/Log.h"

namespace {

using namespace audiotest;

TEST(SilentAudio, HeadlessRunsAreSilentUnlessTheLoopbackIsAskedFor) {
    // Automatic must settle on Silent here, and with no device there is no sample rate, hence 0.
    AudioScene headless(AudioOutput::Automatic);
    EXPECT_EQ(headless.audio->Output(), AudioOutput::Silent) << "a headless run opened a sound device";
    EXPECT_EQ(headless.audio->SampleRate(), 0);
}

TEST(SilentAudio, AMissingDeviceFallsBackToSilenceWithAWarning) {
    engine::LogCapture log;
    engine::Runtime runtime{engine::RuntimeOptions{}};
    engine::audio::AudioOptions options;
    // Asking for Device outright makes the silence come from the failed opening and not from the
    // Automatic choice.
    options.output = AudioOutput::Device;
    options.deviceName = "No Such Sound Card 9000";
    engine::InstallAudio(runtime, options);
    AudioSystem* audio = AudioSystem::Of(runtime);
    // A failed device must still leave an AudioSystem in the runtime, because the checks below go
    // through it.
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->Output(), AudioOutput::Silent);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "without sound"))
        << "the player is not told sound is off";
}

// Gives its tests a fresh scene with silent output and one clip in the library, "Blip", 0.1 s
// long. The run times in the tests are chosen around that length.
class Silent : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test here goes on with
        // a real device.
        ASSERT_EQ(scene.audio->Output(), AudioOutput::Silent);
        scene.audio->Clips().Add(Sine("Blip", 440, 0.1));
    }
    AudioScene scene{AudioOutput::Silent};
};

// The checks fall at 0.05, 0.15 and 0.30 s. The one-shot ends at 0.1 s, between the first two; the
// delayed sound spans 0.25 to 0.35 s, so it is heard at the third.
TEST_F(Silent, PlayStateAndTimingRunAsIfHeard) {
    // A source without a clip of its own can still play one-shots, which name their clip in the
    // call.
    SoundSource* oneShot = scene.Source("");
    oneShot->PlayOneShot("Blip");
    SoundSource* delayed = scene.Source("Blip");
    delayed->PlayDelayed(0.25f);
    SoundSource* looping = scene.Source("Blip");
    looping->loop = true;
    looping->Play();

    scene.runtime.RunSeconds(0.05);
    EXPECT_TRUE(oneShot->IsPlaying());
    EXPECT_FALSE(delayed->IsPlaying());
    scene.runtime.RunSeconds(0.1);
    EXPECT_FALSE(oneShot->IsPlaying()) << "without a device a one-shot never ends";
    scene.runtime.RunSeconds(0.15);
    EXPECT_TRUE(delayed->IsPlaying()) << "without a device a delayed sound never starts";
    EXPECT_TRUE(looping->IsPlaying());
    // After 0.30 s the position must have wrapped back into the 0.1 s clip instead of counting on.
    EXPECT_LT(looping->PlaybackTime(), 0.1) << "a looping sound's clock ran past the end of its clip";
}

TEST_F(Silent, GameTimeScaleDoesNotSlowSounds) {
    SoundSource* s = scene.Source("");
    // With game time stopped, the 0.1 s clip can end within the 0.15 s run only if sounds follow
    // unscaled time.
    scene.runtime.time.timeScale = 0;  // the pause menu
    s->PlayOneShot("Blip");
    scene.runtime.RunSeconds(0.15);
    EXPECT_FALSE(s->IsPlaying()) << "pausing the game froze a sound that was already playing";
}

TEST_F(Silent, SourcesFollowTheirObjectsActivation) {
    engine::LogCapture log;
    SoundSource* s = scene.Source("Blip");
    s->loop = true;
    s->Play();
    // No frame runs between this and the check, so switching the object off must stop the sound at
    // once.
    s->Object().SetActive(false);
    EXPECT_FALSE(s->IsPlaying()) << "a hidden object's sound kept playing";
    s->Play();
    EXPECT_FALSE(s->IsPlaying()) << "a hidden object's sound started";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "cannot play"));

    // Set while the object is still inactive, because the switch to active is what triggers it.
    s->playOnEnable = true;
    s->Object().SetActive(true);
    EXPECT_TRUE(s->IsPlaying()) << "a sound marked to play when switched on stayed quiet";
    // The source is looping and still playing, so it is destroyed mid-sound; the frame that
    // follows makes the audio system update after its removal.
    scene.runtime.GetScene().Destroy(&s->Object());
    scene.runtime.RunFrames(1);
    EXPECT_TRUE(scene.audio->Output() == AudioOutput::Silent);  // the destroyed source left cleanly
}

TEST_F(Silent, MissingClipsAreReportedAndPlayNothing) {
    engine::LogCapture log;
    // SetUp adds "Blip" alone, so this name is unknown. The clip field and the one-shot argument
    // are separate routes to a missing clip, and both must put the quoted name in the log.
    SoundSource* s = scene.Source("Klaxon");
    s->Play();
    s->PlayOneShot("Siren");
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"Klaxon\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"Siren\""));
}

TEST_F(Silent, SceneDataDrivesSourcesAndTheMixer) {
    const engine::TypeInfo* type = scene.runtime.Types().Find("SoundSource");
    ASSERT_TRUE(type) << "scene files cannot name SoundSource";
    SoundSource* s = scene.Source("");
    engine::LoadContext ctx;
    // Fills an existing source through its type description, as scene loading does. Whole numbers
    // such as the pitch of 2 must be accepted for float fields.
    type->ReadFields(s,
                     engine::Json{{"clip", "Blip"},
                                  {"volume", 0.5},
                                  {"pitch", 2},
                                  {"spatialBlend", 1},
                                  {"outputGroup", "Music"},
                                  {"loop", true}},
                     ctx, "");
    // The streamed message is evaluated just when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(ctx.errors.empty()) << ctx.errors.front().Text();
    EXPECT_EQ(s->clip, "Blip");
    EXPECT_EQ(s->outputGroup, "Music");
    EXPECT_FLOAT_EQ(s->pitch, 2);

    // A button bound to a one-shot, as widget events call it.
    EXPECT_TRUE(engine::InvokeMethod(*s, "PlayOneShot", std::string("Blip")));
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_TRUE(engine::InvokeMethod(*s, "Stop"));
    // Stop has to end one-shots too, not just the source's own clip.
    EXPECT_FALSE(s->IsPlaying());

    // The settings panel's mixer reference reaches the runtime's one mixer.
    engine::SceneObject* o = scene.runtime.GetScene().CreateObject("Audio Mixer");
    auto* mixer = o->Add<engine::audio::SoundMixer>();
    ASSERT_TRUE(scene.runtime.Types().Find("SoundMixer"));
    EXPECT_TRUE(mixer->SetFloat("musicVolume", -4));
    float db = 0;
    // Reading from the audio system's mixer, not from the component, proves that the component
    // passes levels on.
    EXPECT_TRUE(scene.audio->GetMixer().GetFloat("musicVolume", db));
    EXPECT_FLOAT_EQ(db, -4) << "the settings panel's level did not reach the sound";
    // A source has a field called volume, but the mixer exposes no such parameter, and the
    // component must hand that refusal back.
    EXPECT_FALSE(mixer->SetFloat("volume", -4));
}

}  // namespace
