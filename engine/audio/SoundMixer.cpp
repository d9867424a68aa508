/*
 * Forwards level reads and writes to the mixer Get picks. The pick is made afresh on each call, so
 * levels stored in own_ do not carry over to the audio system's mixer.
 */
#include "engine/audio/SoundMixer.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/SceneObject.h"

namespace engine::audio {

Mixer& SoundMixer::Get() {
    Scene* scene = Object().GetScene();
    if (scene)
        if (AudioSystem* s = AudioSystem::Of(scene->GetRuntime())) return s->GetMixer();
    return own_;
}

bool SoundMixer::SetFloat(const std::string& parameter, float decibels) {
    return Get().SetFloat(parameter, decibels);
}

bool SoundMixer::GetFloat(const std::string& parameter, float& decibels) {
    return Get().GetFloat(parameter, decibels);
}

}  // namespace engine::audio
