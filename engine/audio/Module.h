// The audio module's entry points: component registration for scene data, and the system the app adds.
#pragma once

#include "engine/audio/AudioOptions.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

// Registers "SoundSource", "SoundListener" and "SoundMixer".
void RegisterAudioComponents(TypeRegistry& registry);
// Adds the audio system to the runtime. Headless runtimes get silence unless the options ask for the
// loopback output.
void InstallAudio(Runtime& runtime, const audio::AudioOptions& options = {});

}  // namespace engine
