/*
 * Ties audio into the engine: one function registers the component types by name, the other gives
 * a runtime its audio system.
 */
#include "engine/audio/Module.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundListener.h"
#include "engine/audio/SoundMixer.h"
#include "engine/audio/SoundSource.h"

namespace engine {

void RegisterAudioComponents(TypeRegistry& registry) {
    registry.Register<audio::SoundSource>("SoundSource");
    registry.Register<audio::SoundListener>("SoundListener");
    registry.Register<audio::SoundMixer>("SoundMixer");
}

void InstallAudio(Runtime& runtime, const audio::AudioOptions& options) {
    // A second call keeps the first system and ignores the options it was given.
    if (audio::AudioSystem::Of(runtime)) return;  // installed once per runtime
    runtime.AddSystem(std::make_unique<audio::AudioSystem>(runtime, options));
}

}  // namespace engine
