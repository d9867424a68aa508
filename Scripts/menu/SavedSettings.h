// The settings panel: graphics quality, drone flight mode, music and sound-effects volume, drone stick and
// soldier look sensitivity, inverted pitch. Every change goes to the preference store at once and, when a
// drone or soldier is linked, straight to it, so a change in the pause menu takes effect in flight. In a
// play scene the panel also opens and closes the pause panel, which freezes game time while it shows.
//
// Keys: "Graphics", "FlightMode", "Music", "Sounds", "Sensitivity", "SoldierSensitivity", "InvertPitch".
// Every widget link may be empty where a scene has no such control, except the sound-effects slider.
#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace engine {
namespace ui {
class Dropdown;
class Slider;
class Toggle;
class TextLabel;
}  // namespace ui
namespace audio {
class SoundSource;
class SoundMixer;
}  // namespace audio
}  // namespace engine

namespace game {

class DroneScript;

class SavedSettings : public engine::Component {
public:
    // Entries 0, 1, 2 each.
    engine::Handle<engine::ui::Dropdown> graphicsDropdown, flightModeDropdown;
    // The stored values are the slider values; ranges come from the scene.
    engine::Handle<engine::ui::Slider> music, sounds, sensitivity, soldierSensitivity;
    engine::Handle<engine::ui::Toggle> invertPitch;
    engine::Handle<engine::audio::SoundSource> musicSource;  // its volume follows the music slider
    // The slider values as percentages.
    engine::Handle<engine::ui::TextLabel> musicText, soundsText, sensitivityText, soldierSensitivityText;
    engine::Handle<engine::SceneObject> pauseMenu;
    // Exposes "musicVolume" and "soundsVolume"; when empty the audio system's own mixer is used.
    engine::Handle<engine::audio::SoundMixer> mixer;
    engine::Handle<DroneScript> drone;
    // The networked soldier: an object with a component that has a float field "mouseSensitivity".
    engine::Handle<engine::SceneObject> soldier;
    bool isDropper = false;  // a dropper scene's panel: graphics and volumes only

    // The panel's visible part, opened and closed by OpenSettings / CloseSettings. It lives apart from
    // this component so the stored settings apply at scene start while the panel is still hidden.
    engine::Handle<engine::SceneObject> settingsPanel;
    // Play scenes, where drones are launched one after another: link whichever drone is flying.
    bool followFlyingDrone = false;
    // A match runs on for the other players while one of them looks at the pause panel: there it stays
    // false and the panel leaves game time alone.
    bool freezesTime = true;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    // Drop-down changes. Graphics 0, 1, 2 select quality levels 0, 2, 5; any index is stored.
    void GraphicsChange(int index);
    void FlightModeChange(int index);
    // Slider and toggle changes.
    void MusicVolumeChanged();
    void SoundsVolumeChanged();
    void SensitivityChanged();
    void SoldierSensitivityChanged();
    void InvertPitchToggle();
    // Applies a stored "InvertPitch" of 0 or 1 to the toggle and the drone; other values change nothing.
    void InvertPitchInitialization();
    // The pause button: shows the pause panel and stops game time, or hides it and lets time run again.
    void OpenClosePauseMenu();
    void OpenSettings();
    void CloseSettings();
    // The pause panel's way out: time runs again, then the scene's roster ends the run as its own menu
    // button does (or "Menu" loads when the scene has no roster).
    void MainMenu();

    bool PausedByPanel() const { return paused_; }

    // Mixer level for a slider value: 1 gives 0 dB, 0.9 gives -4 dB, 0 gives -40 dB.
    static float SliderToDecibels(float value) { return value * 40 - 40; }
    // "90%" for 0.9.
    static std::string PercentText(float value);

    static void Describe(engine::Describer<SavedSettings>& d);

private:
    void SetMixerLevel(const std::string& parameter, float sliderValue);
    void SetSoldierSensitivity(float value);
    // Links the drone now flying when the linked one is gone, and hands it the current settings.
    void FollowFlyingDrone();
    void PushToDrone(DroneScript& d);
    void Pause();
    void Resume();

    bool paused_ = false;
    float timeScaleBeforePause_ = 1;
};

}  // namespace game
