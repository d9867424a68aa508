// Marks the object sounds are heard from (the camera). When several are live, the first one to go live
// hears; with none, hearing is from the world origin facing forward.
#pragma once

#include "engine/scene/Component.h"

namespace engine::audio {

class AudioSystem;

class SoundListener : public Component {
public:
    ~SoundListener() override;
    void OnEnabled() override;
    void OnDisabled() override;
    static void Describe(Describer<SoundListener>&) {}

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;
};

}  // namespace engine::audio
