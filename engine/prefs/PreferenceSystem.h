// Puts the device's preference store into the runtime, so game code reaches it with
// runtime.GetSystem<PreferenceSystem>()->Store() (or Preferences(runtime)), and decides when it is
// written: soon after a change, at once when the app asks (the window lost focus, the app went to the
// background, the game was told to stop), when a scene unloads and at exit. A phone OS kills a game in
// the background without warning, so no change waits for a clean exit.
#pragma once

#include <optional>
#include <string>

#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/Runtime.h"

namespace engine {

class PreferenceSystem : public System {
public:
    // A change is written this many seconds (on the game's unscaled clock, so a paused game still saves)
    // after the first change since the last write: a slider dragged for a while is written twice a
    // second, not every frame, and no change waits more than about a second to reach the disk.
    static constexpr double kSaveDelay = 0.5;
    // After a failed write the next try waits this long; the store has logged the failure once.
    static constexpr double kRetryDelay = 2.0;

    explicit PreferenceSystem(const std::string& directory) : store_(directory) {}
    ~PreferenceSystem() override { store_.FlushIfDirty(); }
    PreferenceStore& Store() { return store_; }

    // Writes whatever is unflushed now, without waiting for the delay.
    void SaveNow();

    // System
    void OnSceneLoaded(Scene& scene) override;
    void OnSceneUnloading(Scene&) override { SaveNow(); }
    void EndFrame() override;

private:
    PreferenceStore store_;
    // The runtime's clock, known from the first scene the runtime loads; frames only run with a scene.
    const TimeState* clock_ = nullptr;
    // When the pending changes are due to be written; none while nothing is pending.
    std::optional<double> saveAt_;
};

// The store of the running game, or null when the runtime has none (tests that build scenes in code).
inline PreferenceStore* Preferences(Runtime& runtime) {
    auto* s = runtime.GetSystem<PreferenceSystem>();
    return s ? &s->Store() : nullptr;
}

}  // namespace engine
