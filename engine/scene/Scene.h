// The objects of the loaded scene, plus the objects kept across scene changes. Runs the lifecycle hooks
// and owns deferred destruction.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/scene/SceneObject.h"

namespace engine {

class Runtime;

class Scene {
public:
    Scene(Runtime& runtime, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    Runtime& GetRuntime() const { return runtime_; }
    const std::vector<std::shared_ptr<SceneObject>>& Roots() const { return roots_; }

    // A new empty object (active) under `parent`, or at the roots.
    SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr);
    // A copy of the template `templateName` at a world pose; null (and an error in the log) when the
    // template is missing or bad. References inside the template point into the copy.
    SceneObject* Spawn(const std::string& templateName, Vec3 position, Quat rotation,
                       SceneObject* parent = nullptr);
    // A copy of a live object and its subtree. References into the subtree point into the copy; other
    // references keep their targets.
    SceneObject* Clone(const SceneObject& original, Vec3 position, Quat rotation,
                       SceneObject* parent = nullptr);
    // Adds a subtree built elsewhere (not in any scene yet) and runs its hooks.
    SceneObject* Adopt(std::shared_ptr<SceneObject> object, SceneObject* parent = nullptr);

    // Deferred destruction: the object goes at the end of the frame, or after `delay` seconds of game time.
    void Destroy(SceneObject* object, double delay = 0);
    void Destroy(Component* component, double delay = 0);

    // An object by absolute path "/A/B" (inactive included), or else the first active object whose name
    // matches anywhere in the scene.
    SceneObject* Find(std::string_view nameOrPath) const;
    SceneObject* FindByName(std::string_view name, bool includeInactive = false) const;
    std::vector<SceneObject*> FindTagged(std::string_view tag) const;  // active objects
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (auto& r : roots_)
            if (T* t = r->FindInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& r : roots_) {
            auto v = r->FindAllInChildren<T>(includeInactive);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }

    // Every component of type T (or derived from it) on an object that is active in the hierarchy,
    // enabled or not: the same set FindComponents<T>() walks the tree for, kept up to date as objects and
    // components come and go, in the order they came on. The first call for a type builds its list;
    // later calls cost nothing. A hook that switches objects on or off changes the list: copy it before
    // calling code that may do so.
    template <class T>
    const std::vector<T*>& ComponentsOfType() const {
        for (auto& index : indexes_)
            if (index->Holds(typeid(T))) return static_cast<TypedIndex<T>&>(*index).items;
        auto index = std::make_unique<TypedIndex<T>>();
        for (auto& r : roots_)
            for (T* t : r->FindAllInChildren<T>())
                if (static_cast<const Component*>(t)->present_) index->items.push_back(t);
        indexes_.push_back(std::move(index));
        return static_cast<TypedIndex<T>&>(*indexes_.back()).items;
    }

    // Keeps a root object (and its subtree) alive across scene changes.
    void KeepAcrossScenes(SceneObject* object);
    bool IsKeptAcrossScenes(const SceneObject* object) const;
    size_t ObjectCount() const;

    // ---- used by the runtime ----
    void RunPendingFirstFrames();
    void RunPhysicsStepHooks();
    void RunFrameHooks();
    void RunAfterFrameHooks();
    // Carries out destructions that are due. Returns how many objects went.
    int ProcessDestructions(double now);
    // Visits every live component (enabled, object active) in creation order.
    template <class F>
    void ForEachLive(F&& f) {
        for (Component* c : live_)
            if (c) f(*c);
    }
    // Hands the kept objects to `next` and tears everything else down with hooks.
    void TransferKeptObjects(Scene& next);
    void TearDown();

private:
    friend class SceneObject;
    friend class Component;
    friend class Runtime;
    void Attach(const std::shared_ptr<SceneObject>& obj, SceneObject* parent);
    // Resolves a freshly built copy's references, then puts it at a world pose and runs its hooks.
    SceneObject* Place(std::shared_ptr<SceneObject> built, LoadContext& ctx, Vec3 position, Quat rotation,
                       SceneObject* parent);
    void SetSceneRecursive(SceneObject& obj, Scene* scene);
    // Hooks for a subtree that just became active in the hierarchy / stopped being.
    void Activate(SceneObject& obj);
    void Deactivate(SceneObject& obj);
    void ActivateComponent(Component& c);
    void ActivateNew(Component& c);  // a component added to a live object
    void DeactivateComponent(Component& c);
    void DestroyNow(SceneObject& obj);
    void DestroyComponentNow(Component& c);
    void CompactLive();
    // The lists of live components that override the physics-step, every-frame and after-frame hooks.
    enum HookList { kStepHooks, kFrameHooks, kAfterFrameHooks, kHookLists };
    void ListHooks(Component& c);
    void UnlistHooks(Component& c);
    template <class F>
    void RunHook(HookList list, F&& f);
    // The typed lists behind ComponentsOfType: a component joins when it comes on in an active object
    // and leaves when its object goes off or it is destroyed.
    void Present(Component& c);
    void Absent(Component& c);
    void MoveTypedEntries(SceneObject& o, Scene& next);

    struct ComponentIndex {
        virtual ~ComponentIndex() = default;
        virtual bool Holds(const std::type_info& type) const = 0;
        virtual void Add(Component& c) = 0;
        virtual void Remove(Component& c) = 0;
    };
    template <class T>
    struct TypedIndex final : ComponentIndex {
        std::vector<T*> items;
        bool Holds(const std::type_info& type) const override { return type == typeid(T); }
        void Add(Component& c) override {
            if (T* t = dynamic_cast<T*>(&c)) items.push_back(t);
        }
        void Remove(Component& c) override {
            if (T* t = dynamic_cast<T*>(&c))
                items.erase(std::remove(items.begin(), items.end(), t), items.end());
        }
    };

    Runtime& runtime_;
    std::string name_;
    std::vector<std::shared_ptr<SceneObject>> roots_;
    std::vector<SceneObject*> kept_;
    std::vector<Component*> live_;  // null slots are compacted at the end of the frame
    // The live components again, each list holding only those whose type overrides that hook, in the
    // same order: a parked vehicle's many parts with nothing to do each frame are not visited.
    std::vector<Component*> hookLists_[kHookLists];
    bool liveHoles_ = false;  // a slot of live_ or of a hook list was nulled since the last compaction
    std::vector<Component*> firstFramePending_;
    std::vector<Component*> scratch_;
    struct PendingDestroy {
        std::weak_ptr<SceneObject> object;
        std::weak_ptr<Component> component;
        double at;
    };
    std::vector<PendingDestroy> destroyQueue_;
    mutable std::vector<std::unique_ptr<ComponentIndex>> indexes_;
    bool tearingDown_ = false;
};

}  // namespace engine
