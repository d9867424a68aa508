// A behaviour attached to a scene object. The engine calls its hooks in this order:
// created -> enabled -> first frame (before its first every-frame hook) -> every physics step /
// every frame / after every frame -> contacts and trigger entries -> disabled -> destroyed.
//
// An object created or loaded inactive gets its creation and first-frame hooks only when it first becomes
// active in the hierarchy. Disabling a component stops its per-frame and per-step hooks but not its
// routines; deactivating or destroying the object stops them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Routine.h"

namespace engine {

class SceneObject;
class Scene;
class Runtime;
struct TimeState;
struct Contact;  // defined by engine/physics
class Shape;     // defined by engine/physics

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& Object() const { return *object_; }
    Scene& GetScene() const;
    Runtime& GetRuntime() const;
    const TimeState& Time() const;
    const TypeInfo& Type() const { return *type_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    // True once Destroy has been asked for this component or its object.
    bool IsDestroying() const;
    // A resting component keeps its state, its routines and its place in the hook order, but its
    // physics-step, every-frame and after-frame hooks are not called until it rests no more. For work
    // that would only repeat itself while nothing moves, such as the parts of a vehicle asleep on the
    // ground; whoever puts it to rest wakes it.
    void SetResting(bool resting) { resting_ = resting; }
    bool IsResting() const { return resting_; }
    // Where the component stands among the scene's live components, which keep the order they came on
    // in (the order the per-frame hooks run in); -1 when it is not live.
    int LiveOrder() const { return slot_; }

    template <class T>
    T* Get() const;
    template <class T>
    T* FindInChildren(bool includeInactive = false) const;
    template <class T>
    T* FindInParents() const;

    // Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    // Calls the reflected method `method` after `delay` seconds of game time (and then every
    // `interval` seconds when repeating). Calls survive deactivation and end with the component.
    void CallLater(const std::string& method, double delay);
    void CallRepeating(const std::string& method, double delay, double interval);
    void CallLater(double delay, std::function<void()> fn);
    // Cancels pending calls of `method`, or all of them when it is empty.
    void CancelCalls(const std::string& method = {});
    bool IsCallPending(const std::string& method = {}) const;

    // Engine hooks; override what the behaviour needs.
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnFirstFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnContactBegin(const Contact&) {}
    virtual void OnContactEnd(const Contact&) {}
    virtual void OnEnterTrigger(Shape&) {}
    virtual void OnLeaveTrigger(Shape&) {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}

private:
    friend class SceneObject;
    friend class Scene;
    friend class Runtime;
    friend class ContentLibrary;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;             // OnCreated has run
    bool live_ = false;                // OnEnabled ran without a matching OnDisabled
    bool started_ = false;             // OnFirstFrame has run
    bool queued_ = false;              // waiting for its first-frame hook
    bool destroying_ = false;          // destruction requested
    bool present_ = false;             // in the scene's typed lists (created, object active in the hierarchy)
    bool resting_ = false;             // skipped by the per-frame hooks, see SetResting
    int slot_ = -1;                    // index in the scene's list of live components
    int hookSlots_[3] = {-1, -1, -1};  // index in the scene's list of each per-frame hook it overrides
};

}  // namespace engine
