/*
 * Enters the listener in the runtime's audio system when enabled and takes it out on disable or
 * destruction; without an audio system, enabling does nothing.
 */
#include "engine/audio/SoundListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/SceneObject.h"

namespace engine::audio {

SoundListener::~SoundListener() {
    if (system_) system_->Unregister(*this);
}

void SoundListener::OnEnabled() {
    if (system_) return;
    if (AudioSystem* s = AudioSystem::Of(GetRuntime())) s->Register(*this);
}

void SoundListener::OnDisabled() {
    if (system_) system_->Unregister(*this);
}

}  // namespace engine::audio
