// The settings panel from the shipped template: what it shows and applies on start, what each control
// changes, and what a player finds again after restarting the game.
#include <vector>

#include "SettingsFixture.h"
#include "engine/audio/SoundSource.h"
#include "engine/ui/Widget.h"

namespace settings_test {
namespace {

using game::SavedSettings;
using ui::Dropdown;
using ui::Slider;
using ui::Toggle;

// The zero-length frame inside SpawnPanel runs the panel's start, so these values are what the
// panel applied itself, with no control touched yet.
TEST_F(SettingsFixture, AFreshInstallationShowsTheDefaultsAndStoresNoInversion) {
    SavedSettings* s = SpawnPanel();
    ASSERT_TRUE(s);
    EXPECT_EQ(Text(s->musicText), "100%") << "music should start at full volume";
    EXPECT_EQ(Text(s->soundsText), "90%") << "sound effects should start at 90%";
    EXPECT_EQ(Text(s->sensitivityText), "100%") << "stick sensitivity should start at 100%";
    EXPECT_FLOAT_EQ(s->music->value, 1.0f);
    EXPECT_FLOAT_EQ(s->sounds->value, 0.9f);
    EXPECT_FLOAT_EQ(s->sensitivity->value, 1.0f);
    EXPECT_EQ(s->graphicsDropdown->value, 0);
    EXPECT_EQ(render().QualityLevelIndex(), 0) << "graphics choice 0 should select the fastest preset";
    EXPECT_EQ(s->flightModeDropdown->value, 0) << "the flight mode should start on Basic";
    EXPECT_FALSE(s->invertPitch->isOn) << "pitch should not start inverted";
    EXPECT_FLOAT_EQ(MixerLevel(s, "musicVolume"), 0.0f);
    // Volume goes to the mixer in decibels on a straight line from -40 at 0 to 0 at full: 0.9
    // gives (0.9 - 1) * 40 = -4, while full music volume gives 0.
    EXPECT_NEAR(MixerLevel(s, "soundsVolume"), -4.0f, 1e-4f);
    ASSERT_TRUE(prefs().HasKey("InvertPitch")) << "opening the panel should store the inversion choice";
    // The fallback of -1 tells a stored 0 apart from a missing key. Opening the panel writes the
    // inversion choice even when the player changed nothing, unlike the volumes, which are written
    // when a slider moves.
    EXPECT_EQ(prefs().GetInt("InvertPitch", -1), 0);
    EXPECT_FALSE(prefs().HasKey("Music")) << "only a moved slider is stored";
}

// The stored number is a drop-down index, not a quality level: choices 0, 1 and 2 select levels 0,
// 2 and 5. A change to the list of presets has to keep this mapping in step.
TEST_F(SettingsFixture, StoredGraphicsChoicesSelectQualityLevels) {
    struct Case {
        int stored, level;
    };
    for (Case c : {Case{0, 0}, Case{1, 2}, Case{2, 5}}) {
        // The value goes into the store of the running game, and Restart flushes it before the
        // next runtime reads the same directory. The store is looked up anew in each round because
        // the old one goes away with its runtime.
        prefs().SetInt("Graphics", c.stored);
        Restart();
        SavedSettings* s = SpawnPanel();
        ASSERT_TRUE(s);
        EXPECT_EQ(render().QualityLevelIndex(), c.level) << "stored graphics " << c.stored;
        EXPECT_EQ(s->graphicsDropdown->value, c.stored) << "stored graphics " << c.stored;
    }
}

// Stored 0 and 1 are passed on to both the toggle and the drone. Stored 2 is neither, so both keep
// the state they had before the panel started, and the number in the store is not corrected.
TEST_F(SettingsFixture, StoredInversionReachesToggleAndDroneOnlyWhenItIsZeroOrOne) {
    struct Case {
        int stored;
        bool toggleOn, droneInverted;
    };
    // The scene's toggle starts on and the drone's own choice is inverted, so a value that is ignored
    // shows as "still on".
    for (Case c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, true}}) {
        prefs().SetInt("InvertPitch", c.stored);
        Restart();
        game::DroneScript* drone = SpawnDrone();
        ASSERT_TRUE(drone);
        // The drone gets its first frame before the flag is set, so nothing it does while starting
        // can overwrite the value the test relies on.
        runtime->Frame(0);
        drone->invertPitch = true;
        SavedSettings* s = SpawnPanel([&](SavedSettings& p) {
            p.drone = HandleTo(drone);
            // The silent setter is used because a normal change runs the toggle's own binding,
            // which would store 1 over the value under test before the panel has read it.
            p.invertPitch->SetIsOnWithoutNotify(true);
        });
        ASSERT_TRUE(s);
        EXPECT_EQ(s->invertPitch->isOn, c.toggleOn) << "stored InvertPitch " << c.stored;
        EXPECT_EQ(drone->invertPitch, c.droneInverted) << "stored InvertPitch " << c.stored;
        EXPECT_EQ(prefs().GetInt("InvertPitch", -1), c.stored) << "the stored value should stay as it was";
    }
}

// The number is stored before anyone asks whether it is known, so the store can hold 3 while the
// quality and the drop-down still show choice 1. On the next start the same 3 is read back and
// ignored again.
TEST_F(SettingsFixture, AnUnknownGraphicsChoiceIsStoredButChangesNothing) {
    SavedSettings* s = SpawnPanel();
    ASSERT_TRUE(s);
    s->GraphicsChange(1);
    // Choice 1 moves the quality away from its starting level first. Without that step, a choice 3
    // that fell back to level 0 would look the same as one that was ignored.
    ASSERT_EQ(render().QualityLevelIndex(), 2);
    s->GraphicsChange(3);
    EXPECT_EQ(prefs().GetInt("Graphics", -1), 3);
    EXPECT_EQ(render().QualityLevelIndex(), 2) << "graphics choice 3 should not change the quality";
    EXPECT_EQ(s->graphicsDropdown->value, 1) << "graphics choice 3 should not move the drop-down";

    Restart();
    // The new runtime has a render system of its own, so level 2 from before the restart is no
    // longer the yardstick. The level is read before the panel starts and must be the same
    // afterwards.
    const int qualityBefore = render().QualityLevelIndex();
    s = SpawnPanel();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->graphicsDropdown->value, 0) << "after a restart the drop-down should keep its scene value";
    EXPECT_EQ(render().QualityLevelIndex(), qualityBefore);
    EXPECT_EQ(prefs().GetInt("Graphics", -1), 3);
}

TEST_F(SettingsFixture, VolumeSlidersSetTheMixerInDecibelsAndTheMusicPlayer) {
    SceneObject* player = scene().CreateObject("Music");
    auto* source = player->Add<audio::SoundSource>();
    // The music player has to be linked before the panel starts, because the start sequence is
    // what first pushes the slider's level to it.
    SavedSettings* s = SpawnPanel([&](SavedSettings& p) { p.musicSource = HandleTo(source); });
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(source->volume, 1.0f) << "the music player should start at the slider's level";

    struct Case {
        float value, decibels;
        const char* label;
    };
    // Decibels are (value - 1) * 40, so 0.25 gives -30 and the label shows 25%. The silent end is
    // -40 rather than minus infinity, as a logarithmic scale would give.
    for (Case c : {Case{0, -40, "0%"}, Case{0.5f, -20, "50%"}, Case{1, 0, "100%"}, Case{0.25f, -30, "25%"}}) {
        // Moved as a finger would: through the slider's own bindings in the template.
        Control<Slider>("Sounds")->SetValue(c.value);
        Control<Slider>("Music")->SetValue(c.value);
        EXPECT_NEAR(MixerLevel(s, "soundsVolume"), c.decibels, 1e-4f) << "sound slider at " << c.value;
        EXPECT_NEAR(MixerLevel(s, "musicVolume"), c.decibels, 1e-4f) << "music slider at " << c.value;
        EXPECT_EQ(Text(s->soundsText), c.label);
        EXPECT_EQ(Text(s->musicText), c.label);
        // The music player takes the plain slider value from 0 to 1, not the decibels that go to
        // the mixer, so at 0.25 the source is at 0.25 while the mixer is at -30.
        EXPECT_FLOAT_EQ(source->volume, c.value) << "the music player should follow the slider";
        EXPECT_FLOAT_EQ(prefs().GetFloat("Sounds", -1), c.value);
        EXPECT_FLOAT_EQ(prefs().GetFloat("Music", -1), c.value);
    }
}

// The values differ from the defaults in every control, so a setting that was lost shows up as its
// default after the restart. They are set through the template's controls, which covers the
// bindings as well as the store.
TEST_F(SettingsFixture, ChangesStickAfterTheGameRestarts) {
    SavedSettings* s = SpawnPanel();
    ASSERT_TRUE(s);
    Control<Dropdown>("Flight Mode")->SetValue(2);
    Control<Dropdown>("Graphics")->SetValue(1);
    Control<Slider>("Sensitivity")->SetValue(1.5f);
    Control<Slider>("Music")->SetValue(0.3f);
    Control<Slider>("Sounds")->SetValue(0.6f);
    Control<Toggle>("Invert Pitch")->SetIsOn(true);

    Restart();
    // The old panel was destroyed with its runtime, so the pointer has to be fetched again before
    // it is used.
    s = SpawnPanel();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->flightModeDropdown->value, 2) << "the flight mode was forgotten";
    EXPECT_EQ(s->graphicsDropdown->value, 1) << "the graphics choice was forgotten";
    EXPECT_EQ(render().QualityLevelIndex(), 2);
    EXPECT_FLOAT_EQ(s->sensitivity->value, 1.5f);
    EXPECT_EQ(Text(s->sensitivityText), "150%");
    EXPECT_FLOAT_EQ(s->music->value, 0.3f);
    // The mixer of the new runtime starts from scratch, so the panel must apply the stored volume
    // as well as show it: 0.3 gives (0.3 - 1) * 40 = -28, and 0.6 gives -16.
    EXPECT_NEAR(MixerLevel(s, "musicVolume"), -28.0f, 1e-4f);
    EXPECT_FLOAT_EQ(s->sounds->value, 0.6f);
    EXPECT_NEAR(MixerLevel(s, "soundsVolume"), -16.0f, 1e-4f);
    EXPECT_TRUE(s->invertPitch->isOn) << "the inverted pitch was forgotten";
}

TEST_F(SettingsFixture, ThePanelOpensWithTouchTargetsAPlayerCanHitAndCloses) {
    SavedSettings* s = SpawnPanel();
    ASSERT_TRUE(s);
    SceneObject* panel = panelRoot->Find("Panel");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->ActiveSelf()) << "the panel should start hidden";
    s->OpenSettings();
    runtime->RunFrames(1);
    ui::UiSystem::Of(*runtime)->WidgetCentre(panel->Path());  // lays the canvas out

    int controls = 0;
    // The search also returns parts that are not controls, such as labels, which may be small.
    // Those are skipped, so the size limit applies to things a player has to hit.
    for (auto* part : panel->FindAllInChildren<ui::WidgetPart>()) {
        if (!part->IsControl()) continue;
        ++controls;
        ui::Widget* w = part->GetWidget();
        ASSERT_TRUE(w && w->OnScreen()) << part->Object().Path() << " is not on screen";
        Vec4 r = w->ScreenRect();
        // The last two numbers of the rectangle are its width and height. The smaller one has to
        // reach 48, so a wide but flat control still fails.
        EXPECT_GE(std::min(r.z, r.w), 48.0f) << part->Object().Path() << " is too small to hit at 1080p";
    }
    // Two drop-downs, three sliders and one toggle make six, and at least two closers bring it to
    // eight. The count also keeps the loop from passing because it found nothing to measure.
    EXPECT_GE(controls, 8) << "the panel should hold two drop-downs, three sliders, a toggle and closers";

    // The tap goes in as an input event at the widget's centre, so it also proves that nothing on
    // top of the toggle catches it. Calling the handler directly would miss that.
    TapWidget(panelRoot->Path() + "/Panel/Window/Invert Pitch");
    EXPECT_TRUE(s->invertPitch->isOn) << "a tap on the toggle should invert the pitch";
    EXPECT_EQ(prefs().GetInt("InvertPitch", -1), 1);

    TapWidget(panelRoot->Path() + "/Panel/Window/Close");
    EXPECT_FALSE(panel->ActiveSelf()) << "the close button should hide the panel";
}

TEST_F(SettingsFixture, WithoutAPreferenceStoreThePanelRunsOnDefaults) {
    // The fixture has already booted with a store, so the game is started again without one. The
    // checks below look at labels, mixer and quality, as there is no store to read from.
    Restart(false);
    SavedSettings* s = SpawnPanel();
    ASSERT_TRUE(s);
    EXPECT_EQ(Text(s->soundsText), "90%");
    EXPECT_EQ(render().QualityLevelIndex(), 0);
    Control<Slider>("Sounds")->SetValue(0);
    Control<Toggle>("Invert Pitch")->SetIsOn(true);
    s->GraphicsChange(2);
    EXPECT_NEAR(MixerLevel(s, "soundsVolume"), -40.0f, 1e-4f);
    EXPECT_EQ(render().QualityLevelIndex(), 5);
}

TEST_F(SettingsFixture, ADropperPanelAppliesOnlyGraphicsAndVolumes) {
    prefs().SetInt("FlightMode", 2);
    prefs().SetFloat("Sensitivity", 1.5f);
    // The flag has to be set before the start sequence, which is where the stored values are
    // applied. Flight mode 2 and sensitivity 1.5 are in the store, so controls still at 0 and 1
    // show that they were passed over.
    SavedSettings* s = SpawnPanel([](SavedSettings& p) { p.isDropper = true; });
    ASSERT_TRUE(s);
    EXPECT_EQ(Text(s->soundsText), "90%");
    EXPECT_EQ(s->flightModeDropdown->value, 0) << "a dropper panel has no flight mode to apply";
    EXPECT_FLOAT_EQ(s->sensitivity->value, 1.0f) << "a dropper panel has no stick sensitivity to apply";
    // An ordinary panel writes this key on opening, even on a fresh installation, so its absence
    // shows that the start sequence never got that far.
    EXPECT_FALSE(prefs().HasKey("InvertPitch")) << "a dropper panel stops before the inversion";
}

// The multiplayer soldier arrives later; what the panel relies on is a component with the float field
// "mouseSensitivity".
class LookSensitivity : public Component {
public:
    // The starting value lies far outside the slider's range of 0 to 2, so a field the panel never
    // reached cannot be mistaken for one it set.
    float mouseSensitivity = 100;
    static void Describe(Describer<LookSensitivity>& d) {
        d.Field("mouseSensitivity", &LookSensitivity::mouseSensitivity);
    }
};

TEST_F(SettingsFixture, TheSoldierSensitivitySliderReachesALinkedSoldier) {
    prefs().SetFloat("SoldierSensitivity", 0.7f);
    SceneObject* soldierObject = scene().CreateObject("Soldier");
    auto* look = soldierObject->Add<LookSensitivity>();
    SceneObject* sliderObject = scene().CreateObject("Soldier Slider");
    sliderObject->Add<ui::Widget>();
    auto* slider = sliderObject->Add<Slider>();
    // The upper limit is raised so that the 1.2 set later lies within the slider's range.
    slider->maxValue = 2;
    SceneObject* labelObject = scene().CreateObject("Soldier Label");
    labelObject->Add<ui::Widget>();
    auto* label = labelObject->Add<ui::TextLabel>();
    SavedSettings* s = SpawnPanel([&](SavedSettings& p) {
        p.soldier = soldierObject->Self();
        p.soldierSensitivity = HandleTo(slider);
        p.soldierSensitivityText = HandleTo(label);
    });
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(look->mouseSensitivity, 0.7f) << "the soldier should look at the stored sensitivity";
    EXPECT_EQ(label->text, "70%");
    // This slider is built by the test and has no bindings from a template, so the value is set
    // silently and the panel's handler is called by hand.
    slider->SetValueWithoutNotify(1.2f);
    s->SoldierSensitivityChanged();
    EXPECT_FLOAT_EQ(look->mouseSensitivity, 1.2f);
    EXPECT_FLOAT_EQ(prefs().GetFloat("SoldierSensitivity", -1), 1.2f);
}

}  // namespace
}  // namespace settings_test
