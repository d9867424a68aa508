/*
 * Keeps the settings controls, the stored preferences and the running game in step, and runs the
 * pause panel. On the first frame the stored values are put into the controls and applied; after
 * that the change handlers apply a control's value and store it. With following on, a newly found
 * flying drone is linked and given the current settings when the linked one no longer flies.
 * Pausing can freeze game time, and closing the panel, disabling, destruction and leaving for the
 * menu all end it through Resume, which acts only once per pause.
 */
#include "Scripts/menu/SavedSettings.h"

#include "Scripts/drones/DroneScript.h"
#include "Scripts/modes/DroneController.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundMixer.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"

namespace game {

namespace {

constexpr float kDefaultMusic = 1.0f;
constexpr float kDefaultSounds = 0.9f;
constexpr float kDefaultSensitivity = 1.0f;

// The fallback serves both a missing store and, passed on to the store, a missing key, so callers
// need no null test of their own.
float StoredFloat(engine::PreferenceStore* prefs, const char* key, float fallback) {
    return prefs ? prefs->GetFloat(key, fallback) : fallback;
}
int StoredInt(engine::PreferenceStore* prefs, const char* key, int fallback) {
    return prefs ? prefs->GetInt(key, fallback) : fallback;
}

void SetLabel(const engine::Handle<engine::ui::TextLabel>& label, float sliderValue) {
    if (auto* l = label.Get()) l->SetText(SavedSettings::PercentText(sliderValue));
}

// Both FlightModeChange and PushToDrone test with this before writing to a drone; a new mode has
// to be admitted here first.
bool IsFlightMode(int index) {
    return index >= 0 && index <= 2;
}

// A drone that is still flying: in the scene, switched on and not on its way out.
bool IsFlying(const DroneScript* d) {
    // The null test has to come first: FollowFlyingDrone passes in whatever the handle gives,
    // which is null when no drone is linked.
    return d && d->Object().ActiveInHierarchy() && !d->IsDestroying();
}

}  // namespace

void SavedSettings::Describe(engine::Describer<SavedSettings>& d) {
    d.Field("graphicsDropdown", &SavedSettings::graphicsDropdown)
        .Field("flightModeDropdown", &SavedSettings::flightModeDropdown)
        .Field("music", &SavedSettings::music)
        .Field("sounds", &SavedSettings::sounds)
        .Field("sensitivity", &SavedSettings::sensitivity)
        .Field("soldierSensitivity", &SavedSettings::soldierSensitivity)
        .Field("invertPitch", &SavedSettings::invertPitch)
        .Field("musicSource", &SavedSettings::musicSource)
        .Field("musicText", &SavedSettings::musicText)
        .Field("soundsText", &SavedSettings::soundsText)
        .Field("sensitivityText", &SavedSettings::sensitivityText)
        .Field("soldierSensitivityText", &SavedSettings::soldierSensitivityText)
        .Field("pauseMenu", &SavedSettings::pauseMenu)
        .Field("mixer", &SavedSettings::mixer)
        .Field("drone", &SavedSettings::drone)
        .Field("soldier", &SavedSettings::soldier)
        .Field("isDropper", &SavedSettings::isDropper)
        .Field("settingsPanel", &SavedSettings::settingsPanel)
        .Field("followFlyingDrone", &SavedSettings::followFlyingDrone)
        .Field("freezesTime", &SavedSettings::freezesTime);
    d.Method("GraphicsChange", &SavedSettings::GraphicsChange)
        .Method("FlightModeChange", &SavedSettings::FlightModeChange)
        .Method("MusicVolumeChanged", &SavedSettings::MusicVolumeChanged)
        .Method("SoundsVolumeChanged", &SavedSettings::SoundsVolumeChanged)
        .Method("SensitivityChanged", &SavedSettings::SensitivityChanged)
        .Method("SoldierSensitivityChanged", &SavedSettings::SoldierSensitivityChanged)
        .Method("InvertPitchToggle", &SavedSettings::InvertPitchToggle)
        .Method("InvertPitchInitialization", &SavedSettings::InvertPitchInitialization)
        .Method("OpenClosePauseMenu", &SavedSettings::OpenClosePauseMenu)
        .Method("OpenSettings", &SavedSettings::OpenSettings)
        .Method("CloseSettings", &SavedSettings::CloseSettings)
        .Method("MainMenu", &SavedSettings::MainMenu);
}

// Rounds instead of cutting off: 0.756 becomes 75.6 and reads "76%".
std::string SavedSettings::PercentText(float value) {
    return engine::FormatInt(engine::RoundToInt(value * 100)) + "%";
}

// ---- start ----

void SavedSettings::OnFirstFrame() {
    engine::PreferenceStore* prefs = engine::Preferences(GetRuntime());

    // Going through the handler also writes the choice back, so a first start stores 0.
    GraphicsChange(StoredInt(prefs, "Graphics", 0));

    if (auto* slider = music.Get()) {
        // The steps below take slider->value and not the stored number, so player, label and mixer
        // follow what the slider really holds after being set.
        slider->SetValueWithoutNotify(StoredFloat(prefs, "Music", kDefaultMusic));
        if (auto* player = musicSource.Get()) player->volume = slider->value;
        SetLabel(musicText, slider->value);
        SetMixerLevel("musicVolume", slider->value);
    }

    if (auto* slider = sounds.Get()) {
        slider->SetValueWithoutNotify(StoredFloat(prefs, "Sounds", kDefaultSounds));
        SetLabel(soundsText, slider->value);
        SetMixerLevel("soundsVolume", slider->value);
    } else {
        engine::log::Error("settings " + Object().Name() +
                           ": no sound-effects slider is linked; sounds play at the stored level");
        // The stored level still reaches the mixer here. Music has no such branch: without its
        // slider, its player and mixer level are left as they are.
        SetMixerLevel("soundsVolume", StoredFloat(prefs, "Sounds", kDefaultSounds));
    }

    // A dropper needs only graphics and audio from here. OnFrame tests the same flag, so following
    // stays off for it too.
    if (isDropper) return;

    // Without a drop-down the linked drone keeps its own mode at this point; a drone linked later
    // by following still gets the stored one from PushToDrone.
    if (flightModeDropdown) FlightModeChange(StoredInt(prefs, "FlightMode", 0));

    if (auto* slider = sensitivity.Get()) {
        slider->SetValueWithoutNotify(StoredFloat(prefs, "Sensitivity", kDefaultSensitivity));
        if (auto* d = drone.Get()) d->sensitivity = slider->value;
        SetLabel(sensitivityText, slider->value);
    }

    if (auto* slider = soldierSensitivity.Get()) {
        slider->SetValueWithoutNotify(StoredFloat(prefs, "SoldierSensitivity", kDefaultSensitivity));
        SetSoldierSensitivity(slider->value);
        SetLabel(soldierSensitivityText, slider->value);
    }

    if (auto* toggle = invertPitch.Get()) {
        // A stored key is applied as it stands. Without one, or without a store, the toggle and
        // the drone both start not inverted, and 0 is stored if there is a store.
        if (prefs && prefs->HasKey("InvertPitch")) {
            InvertPitchInitialization();
        } else {
            if (prefs) prefs->SetInt("InvertPitch", 0);
            toggle->SetIsOnWithoutNotify(false);
            // The toggle now says "not inverted"; a linked drone flies the way it says.
            if (auto* d = drone.Get()) d->invertPitch = false;
        }
    }

    // Has to run last: PushToDrone reads the drop-down and the sensitivity slider, which the steps
    // above have just filled. Earlier, a drone would get their values from before loading.
    if (followFlyingDrone) FollowFlyingDrone();
}

void SavedSettings::OnFrame() {
    // The pause panel can be hidden by other means (a parent switched off, a scene change); game time
    // never stays frozen behind a panel nobody sees.
    if (paused_) {
        engine::SceneObject* panel = pauseMenu.Get();
        if (!panel || !panel->ActiveInHierarchy()) Resume();
    }
    // Asked each frame so that a replacement drone is picked up soon after it appears; while the
    // linked one flies, the call returns at once.
    if (followFlyingDrone && !isDropper) FollowFlyingDrone();
}

// Once disabled, this component cannot count on OnFrame to end the pause, so it ends here. If
// destruction follows, the second Resume finds nothing to do.
void SavedSettings::OnDisabled() {
    Resume();
}

void SavedSettings::OnDestroyed() {
    Resume();
}

// ---- the controls ----

void SavedSettings::GraphicsChange(int index) {
    auto* render = GetRuntime().GetSystem<engine::render::RenderSystem>();
    auto* dropdown = graphicsDropdown.Get();
    // Choices 0, 1 and 2 become quality levels 0, 2 and 5. The range test below has to match the
    // table's length, since the index goes straight into it.
    static constexpr int kQualityOfChoice[] = {0, 2, 5};
    if (index >= 0 && index <= 2) {
        if (render) render->SetQualityLevel(kQualityOfChoice[index]);
        if (dropdown) dropdown->SetValueWithoutNotify(index);
    }
    // Intended: an unknown choice is still stored, and changes neither the quality nor the drop-down.
    if (auto* prefs = engine::Preferences(GetRuntime())) prefs->SetInt("Graphics", index);
}

void SavedSettings::FlightModeChange(int index) {
    if (IsFlightMode(index)) {
        if (auto* dropdown = flightModeDropdown.Get()) dropdown->SetValueWithoutNotify(index);
        // A mode the drone does not know would leave it without thrust, so only real modes reach it.
        if (auto* d = drone.Get()) d->flightModeIndex = index;
    }
    // Stored even when out of range. The readers test the value again, so a stored 7 leaves the
    // drone's mode as it was.
    if (auto* prefs = engine::Preferences(GetRuntime())) prefs->SetInt("FlightMode", index);
}

// The player's volume takes the slider value itself while the mixer takes it in decibels, the same
// pair that OnFirstFrame sets; change both places together.
void SavedSettings::MusicVolumeChanged() {
    auto* slider = music.Get();
    if (!slider) return;
    SetMixerLevel("musicVolume", slider->value);
    if (auto* player = musicSource.Get()) player->volume = slider->value;
    SetLabel(musicText, slider->value);
    if (auto* prefs = engine::Preferences(GetRuntime())) prefs->SetFloat("Music", slider->value);
}

void SavedSettings::SoundsVolumeChanged() {
    auto* slider = sounds.Get();
    if (!slider) return;
    SetMixerLevel("soundsVolume", slider->value);
    SetLabel(soundsText, slider->value);
    if (auto* prefs = engine::Preferences(GetRuntime())) prefs->SetFloat("Sounds", slider->value);
}

void SavedSettings::SensitivityChanged() {
    auto* slider = sensitivity.Get();
    if (!slider) return;
    SetLabel(sensitivityText, slider->value);
    // Stored whether or not a drone is linked, so one that is found later can still be given this
    // value.
    if (auto* prefs = engine::Preferences(GetRuntime())) prefs->SetFloat("Sensitivity", slider->value);
    if (auto* d = drone.Get()) d->sensitivity = slider->value;
}

void SavedSettings::SoldierSensitivityChanged() {
    auto* slider = soldierSensitivity.Get();
    if (!slider) return;
    SetLabel(soldierSensitivityText, slider->value);
    if (auto* prefs = engine::Preferences(GetRuntime())) prefs->SetFloat("SoldierSensitivity", slider->value);
    SetSoldierSensitivity(slider->value);
}

// Carries the setting from the store to the toggle and the drone, the opposite direction to
// InvertPitchToggle. Without a store, both are left alone.
void SavedSettings::InvertPitchInitialization() {
    auto* prefs = engine::Preferences(GetRuntime());
    if (!prefs) return;
    // -1 for a key of another type: like any value but 0 and 1, it changes nothing.
    const int stored = prefs->GetInt("InvertPitch", -1);
    if (stored != 0 && stored != 1) return;
    prefs->SetInt("InvertPitch", stored);
    if (auto* toggle = invertPitch.Get()) toggle->SetIsOnWithoutNotify(stored == 1);
    if (auto* d = drone.Get()) d->invertPitch = stored == 1;
}

void SavedSettings::InvertPitchToggle() {
    auto* toggle = invertPitch.Get();
    if (!toggle) return;
    if (auto* prefs = engine::Preferences(GetRuntime())) prefs->SetInt("InvertPitch", toggle->isOn ? 1 : 0);
    if (auto* d = drone.Get()) d->invertPitch = toggle->isOn;
}

// ---- pause ----

void SavedSettings::OpenClosePauseMenu() {
    engine::SceneObject* panel = pauseMenu.Get();
    if (!panel) return;
    // Goes by the panel's own switch, not by whether it can be seen. Under a switched-off parent
    // it still opens and pauses, and OnFrame then ends that pause.
    const bool show = !panel->ActiveSelf();
    panel->SetActive(show);
    if (show) {
        Pause();
    } else {
        Resume();
        // The settings panel is a separate object, so it is closed too; otherwise it could stay
        // open over the resumed game.
        CloseSettings();
    }
}

void SavedSettings::OpenSettings() {
    if (engine::SceneObject* panel = settingsPanel.Get()) panel->SetActive(true);
}

void SavedSettings::CloseSettings() {
    if (engine::SceneObject* panel = settingsPanel.Get()) panel->SetActive(false);
}

void SavedSettings::MainMenu() {
    // The way out counts down in game time, so time has to run again first.
    Resume();
    CloseSettings();
    if (engine::SceneObject* panel = pauseMenu.Get()) panel->SetActive(false);
    // A scene with a DroneController leaves through that controller. Only a scene without one
    // loads the menu directly.
    if (auto* roster = GetScene().FindComponent<DroneController>(true)) {
        roster->MainMenu();
        return;
    }
    engine::Runtime& runtime = GetRuntime();
    // Checked before loading, so a missing menu scene leaves the player in the running game, with
    // time restored and the panels already closed.
    if (!runtime.Content().HasScene("Menu")) {
        engine::log::Warning("settings: there is no \"Menu\" scene to go back to; staying here");
        return;
    }
    runtime.LoadSceneInBackground("Menu");
}

void SavedSettings::Pause() {
    if (!freezesTime) {
        // Set even when time keeps running, so that OnFrame still watches the panel and Resume
        // still clears the state.
        paused_ = true;
        return;
    }
    engine::TimeState& time = GetRuntime().time;
    // The scale is saved only on the first call. A second Pause would otherwise save the 0 set
    // below, and Resume would leave the game frozen. A scale of 0.5 is saved, replaced by 0 and
    // later put back as 0.5.
    if (!paused_) {
        timeScaleBeforePause_ = time.timeScale;
        paused_ = true;
    }
    time.timeScale = 0;
}

// Several paths may call this for one pause. The flag lets only the first restore the scale, so a
// later call cannot overwrite a scale set since then. freezesTime must not change during a pause:
// switched off in between, it would keep the saved scale from being put back.
void SavedSettings::Resume() {
    if (!paused_) return;
    paused_ = false;
    if (!freezesTime) return;
    GetRuntime().time.timeScale = timeScaleBeforePause_;
}

// ---- links ----

void SavedSettings::SetMixerLevel(const std::string& parameter, float sliderValue) {
    const float decibels = SliderToDecibels(sliderValue);
    // A linked mixer takes precedence over the audio system's own. With neither, the level is
    // dropped without a message.
    if (auto* m = mixer.Get()) {
        m->SetFloat(parameter, decibels);
    } else if (auto* audio = engine::audio::AudioSystem::Of(GetRuntime())) {
        audio->GetMixer().SetFloat(parameter, decibels);
    }
}

// Finds the soldier's setting by its described field name, so this code needs no knowledge of the
// component's class. The first component with such a field gets the value and the search stops.
// Renaming that field would make this do nothing, without an error.
void SavedSettings::SetSoldierSensitivity(float value) {
    engine::SceneObject* s = soldier.Get();
    if (!s) return;
    for (auto& c : s->Components()) {
        if (const engine::FieldInfo* field = c->Type().FindField("mouseSensitivity")) {
            engine::LoadContext ctx;
            field->read(c.get(), engine::Json(value), ctx, "/mouseSensitivity");
            return;
        }
    }
}

void SavedSettings::FollowFlyingDrone() {
    // A drone that still flies is kept, even if others fly too. If no candidate qualifies, the old
    // link stays and the next frame searches again.
    if (IsFlying(drone.Get())) return;
    for (DroneScript* candidate : GetScene().FindComponents<DroneScript>()) {
        if (!IsFlying(candidate)) continue;
        drone = engine::HandleTo(candidate);
        PushToDrone(*candidate);
        return;
    }
}

// Gives a newly linked drone what the earlier handlers could not: mode and sensitivity from the
// controls where linked, else from the store.
void SavedSettings::PushToDrone(DroneScript& d) {
    engine::PreferenceStore* prefs = engine::Preferences(GetRuntime());
    const auto* dropdown = flightModeDropdown.Get();
    const int mode = dropdown ? dropdown->value : StoredInt(prefs, "FlightMode", 0);
    if (IsFlightMode(mode)) d.flightModeIndex = mode;
    const auto* slider = sensitivity.Get();
    d.sensitivity = slider ? slider->value : StoredFloat(prefs, "Sensitivity", kDefaultSensitivity);
    // Inversion comes from the store, which InvertPitchToggle keeps current. A missing key reads
    // as -1, and the drone then keeps its own setting.
    const int inverted = StoredInt(prefs, "InvertPitch", -1);
    if (inverted == 0 || inverted == 1) d.invertPitch = inverted == 1;
}

}  // namespace game
