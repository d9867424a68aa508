/*
 * Watches the store's dirty flag each frame and writes once a due time has passed, trying again
 * later after a failure.
 */
#include "engine/prefs/PreferenceSystem.h"

#include "engine/scene/Scene.h"

namespace engine {

void PreferenceSystem::SaveNow() {
    if (store_.FlushIfDirty()) saveAt_.reset();
}

void PreferenceSystem::OnSceneLoaded(Scene& scene) {
    clock_ = &scene.GetRuntime().time;
}

void PreferenceSystem::EndFrame() {
    if (!store_.IsDirty()) {
        saveAt_.reset();
        return;
    }
    if (!clock_) return;
    const double now = clock_->unscaledTime;
    // Set once per batch, so a change at 10.0 and another at 10.4 are both due at 10.5.
    if (!saveAt_) saveAt_ = now + kSaveDelay;
    if (now + 1e-9 < *saveAt_) return;
    if (store_.Flush())
        saveAt_.reset();
    else
        saveAt_ = now + kRetryDelay;
}

}  // namespace engine
