// Puts the device's preference store into the runtime, so game code reaches it with
// runtime.GetSystem<PreferenceSystem>()->Store(). Flushes what is unflushed when a scene unloads and at exit.
#pragma once

#include <memory>
#include <string>

#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/Runtime.h"

namespace engine {

class PreferenceSystem : public System {
public:
    explicit PreferenceSystem(const std::string& directory) : store_(directory) {}
    ~PreferenceSystem() override { store_.FlushIfDirty(); }
    PreferenceStore& Store() { return store_; }
    void OnSceneUnloading(Scene&) override { store_.FlushIfDirty(); }

private:
    PreferenceStore store_;
};

// The store of the running game, or null when the runtime has none (tests that build scenes in code).
inline PreferenceStore* Preferences(Runtime& runtime) {
    auto* s = runtime.GetSystem<PreferenceSystem>();
    return s ? &s->Store() : nullptr;
}

}  // namespace engine
