// The game's built-in sounds, synthesised at start so every scene has sound without recorded assets.
// Each clip comes out the same on every run.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/SoundClip.h"

namespace engine::audio {

// Library names of the synthesised clips.
namespace clips {
inline constexpr const char* kRotorHum = "RotorHum";
inline constexpr const char* kExplosion = "Explosion";
inline constexpr const char* kGunshot = "Gunshot";
inline constexpr const char* kUiClick = "UiClick";
// A soldier's kit: footsteps on dirt (two of each so steps alternate), the push-off of a jump, the rustle
// of kit when crouching, and the firearms' handling and firing.
inline constexpr const char* kStepA = "StepA";
inline constexpr const char* kStepB = "StepB";
inline constexpr const char* kSoftStepA = "SoftStepA";
inline constexpr const char* kSoftStepB = "SoftStepB";
inline constexpr const char* kJump = "Jump";
inline constexpr const char* kKitRustle = "KitRustle";
inline constexpr const char* kMagazineOut = "MagazineOut";
inline constexpr const char* kMagazineIn = "MagazineIn";
inline constexpr const char* kBoltRack = "BoltRack";
inline constexpr const char* kPumpBack = "PumpBack";
inline constexpr const char* kPumpForward = "PumpForward";
inline constexpr const char* kShellIn = "ShellIn";
inline constexpr const char* kShotgunBlast = "ShotgunBlast";
inline constexpr const char* kLauncherLaunch = "LauncherLaunch";
// The shoulder launcher's seeker: a growl while it searches, a steady high tone once it holds a lock.
inline constexpr const char* kSeekerGrowl = "SeekerGrowl";
inline constexpr const char* kSeekerLock = "SeekerLock";
inline constexpr const char* kRocketMotor = "RocketMotor";
}  // namespace clips

// The seeker's tones, in hertz: what a test listens for to tell searching from locked.
inline constexpr float kSeekerGrowlFrequency = 700.0f;
inline constexpr float kSeekerLockFrequency = 1400.0f;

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
// The soldier's kit and firearms, each a short one-shot, and the three loops (seeker tones, rocket motor).
// Every clip named in clips:: above that the functions before this do not make.
std::vector<std::shared_ptr<SoundClip>> SynthesiseSoldierKit();

}  // namespace engine::audio
