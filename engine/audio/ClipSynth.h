// The game's built-in sounds, synthesised at start so every scene has sound without recorded assets.
// Each clip comes out the same on every run.
#pragma once

#include <memory>

#include "engine/audio/SoundClip.h"

namespace engine::audio {

// Library names of the synthesised clips.
namespace clips {
inline constexpr const char* kRotorHum = "RotorHum";
inline constexpr const char* kExplosion = "Explosion";
inline constexpr const char* kGunshot = "Gunshot";
inline constexpr const char* kUiClick = "UiClick";
}  // namespace clips

// The rotor hum's fundamental at pitch 1, in hertz; the game raises the source's pitch with rotor speed.
inline constexpr float kRotorHumFrequency = 150.0f;
inline constexpr int kSynthSampleRate = 44100;

// A buzzy motor drone, one second long, that loops without a click.
std::shared_ptr<SoundClip> SynthesiseRotorHum();
// A low boom with a rumbling tail, about 2.5 s.
std::shared_ptr<SoundClip> SynthesiseExplosion();
// A sharp crack with a short tail, about 0.6 s.
std::shared_ptr<SoundClip> SynthesiseGunshot();
// A short high tick for buttons, about 40 ms.
std::shared_ptr<SoundClip> SynthesiseUiClick();

}  // namespace engine::audio
