/*
 * Forwards a component's requests to the scene and runtime of its object, and keeps its enabled
 * state. Everything is reached through object_, which starts null: GetScene, GetRuntime, Time and
 * the delayed calls need an attached object that is in a scene, while SetEnabled and the routine
 * calls check first.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace engine {

Scene& Component::GetScene() const {
    return *object_->GetScene();
}
Runtime& Component::GetRuntime() const {
    return object_->GetScene()->GetRuntime();
}
const TimeState& Component::Time() const {
    return GetRuntime().time;
}

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Scene* scene = object_ ? object_->GetScene() : nullptr;
    // Otherwise only the flag changes: before creation or while the object is inactive there is
    // nothing live to switch.
    if (!scene || !object_->ActiveInHierarchy() || !created_) return;
    if (enabled)
        scene->ActivateComponent(*this);
    else
        scene->DeactivateComponent(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && live_;
}

bool Component::IsDestroying() const {
    return destroying_ || (object_ && object_->IsDestroying());
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!object_ || !object_->GetScene() || !object_->ActiveInHierarchy()) {
        log::Warning("a routine cannot start on the inactive object \"" + (object_ ? object_->Name() : "") +
                     "\"");
        // Id 0 tells the caller that nothing was started.
        return 0;
    }
    return GetRuntime().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    if (object_ && object_->GetScene()) GetRuntime().StopRoutine(id);
}
void Component::StopAllRoutines() {
    if (object_ && object_->GetScene()) GetRuntime().StopRoutinesOf(*this);
}

void Component::CallLater(const std::string& method, double delay) {
    // An interval of -1 marks a single call; a null function means the call goes by method name.
    GetRuntime().CallLater(*this, method, nullptr, delay, -1);
}
void Component::CallRepeating(const std::string& method, double delay, double interval) {
    GetRuntime().CallLater(*this, method, nullptr, delay, interval);
}
void Component::CallLater(double delay, std::function<void()> fn) {
    GetRuntime().CallLater(*this, {}, std::move(fn), delay, -1);
}
void Component::CancelCalls(const std::string& method) {
    GetRuntime().CancelCalls(*this, method);
}
bool Component::IsCallPending(const std::string& method) const {
    return GetRuntime().IsCallPending(*this, method);
}

}  // namespace engine
