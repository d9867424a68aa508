// An object in a scene: name, tag, layer, active flag, transform, components and children.
// The scene owns its root objects; an object owns its components and children.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class Scene;
enum class Space { Self, World };

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool HasTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    // Switches the object on or off; hooks of the subtree run as it enters or leaves the hierarchy.
    void SetActive(bool active);
    // True once Destroy has been asked for this object or one of its parents.
    bool IsDestroying() const;

    Scene* GetScene() const { return scene_; }
    SceneObject* Parent() const { return parent_; }
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    int SiblingIndex() const;
    // Moves the object under `parent` (null: to the scene's roots). Keeps the world pose unless told not.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    // A descendant by relative path "Child/Grandchild" (inactive ones included); null when absent.
    SceneObject* Find(std::string_view path) const;
    SceneObject* Root();
    bool IsChildOf(const SceneObject* ancestor) const;  // true for the object itself too
    // Absolute path from the scene's roots, "/Root/Child".
    std::string Path() const;
    Handle<SceneObject> Self() { return Handle<SceneObject>(weak_from_this()); }

    // ---- transform (world space unless the name says Local; angles in degrees) ----
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    Vec3 LocalEulerAngles() const { return EulerFromQuat(localRotation_); }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(QuatFromEuler(e)); }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    Vec3 Position() const;
    void SetPosition(Vec3 p);
    Quat Rotation() const;
    void SetRotation(Quat q);
    void SetPositionAndRotation(Vec3 p, Quat q);
    Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
    void SetEulerAngles(Vec3 e) { SetRotation(QuatFromEuler(e)); }
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * engine::Forward(); }
    Vec3 RightDir() const { return Rotation() * engine::Right(); }
    Vec3 UpDir() const { return Rotation() * engine::Up(); }

    Mat4 LocalMatrix() const;
    Mat4 WorldMatrix() const;
    Vec3 LocalToWorld(Vec3 p) const;
    Vec3 WorldToLocal(Vec3 p) const;
    Vec3 LocalToWorldDirection(Vec3 d) const;  // rotation only
    Vec3 WorldToLocalDirection(Vec3 d) const;

    void Translate(Vec3 delta, Space space = Space::Self);
    // Rotates by Euler angles in degrees about local (Self) or world axes.
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    void LookAt(Vec3 target, Vec3 up = engine::Up());

    // Counts changes of this object's local transform and parent. The physics layer compares it to tell
    // whether game code moved a body since the last step.
    uint64_t TransformVersion() const { return transformVersion_; }

    // Optional pose drawn instead of the world pose this frame (physics interpolation). Cleared whenever
    // the transform changes.
    void SetRenderPose(std::optional<Mat4> m) { renderPose_ = m; }
    // Where the subtree draws while this object draws at an interpolated pose: every descendant down to
    // the next render anchor draws at `correction * its world matrix`, worked out only when asked for.
    // Cleared with the render pose.
    void SetSubtreeRenderCorrection(std::optional<Mat4> correction) { subtreeCorrection_ = correction; }
    // An anchor (an object with a body of its own) draws by its own render pose and stops the
    // corrections of the objects above it from reaching its subtree.
    void SetRenderAnchor(bool anchor) { renderAnchor_ = anchor; }
    Mat4 RenderMatrix() const;

    // ---- components ----
    const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }
    template <class T>
    T* Get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, the object itself first; inactive objects are skipped unless asked.
    template <class T>
    T* FindInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = Get<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->FindInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // The object itself, then its parents.
    template <class T>
    T* FindInParents() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->Get<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* Add() {
        auto c = std::make_shared<T>();
        T* raw = c.get();
        AttachComponent(std::move(c), TypeOf<T>());
        return raw;
    }
    // Adds a component made elsewhere (the loader); runs its hooks if the object is live in a scene.
    Component* AttachComponent(std::shared_ptr<Component> c, const TypeInfo& type);

private:
    friend class Scene;
    friend class Component;
    friend class ContentLibrary;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_)
            ch->CollectInChildren<T>(out, includeInactive);
    }
    void Touch() {
        ++transformVersion_;
        renderPose_.reset();
        subtreeCorrection_.reset();
        InvalidateWorld();
    }
    // Drops the cached world pose of this object and its subtree. A valid cache implies a valid cache in
    // every parent, so a subtree already invalid is left alone.
    void InvalidateWorld();
    void RefreshWorld() const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroying_ = false;
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    Vec3 localPosition_{0};
    Quat localRotation_ = engine::Identity();
    Vec3 localScale_{1};
    uint64_t transformVersion_ = 0;
    std::optional<Mat4> renderPose_;
    std::optional<Mat4> subtreeCorrection_;
    bool renderAnchor_ = false;
    // World matrix and rotation, computed on first use after a change here or in a parent.
    mutable Mat4 world_{1};
    mutable Quat worldRotation_ = engine::Identity();
    mutable Mat4 worldInverse_{1};  // computed on first use after world_ changes
    mutable bool worldValid_ = false;
    mutable bool inverseValid_ = false;
};

// ---- Component helpers that need the complete SceneObject ----
template <class T>
T* Component::Get() const {
    return object_->Get<T>();
}
template <class T>
T* Component::FindInChildren(bool includeInactive) const {
    return object_->FindInChildren<T>(includeInactive);
}
template <class T>
T* Component::FindInParents() const {
    return object_->FindInParents<T>();
}

template <class C>
void ValueCodec<Handle<C>, std::enable_if_t<std::is_base_of_v<Component, C>>>::Read(Handle<C>& v,
                                                                                    const Json& j,
                                                                                    LoadContext& ctx,
                                                                                    const std::string& p) {
    v.Reset();
    ReadReference(j, ctx, p, [&v](SceneObject* o) {
        if (!o) return true;
        C* c = o->Get<C>();
        if (!c) return false;
        v = Handle<C>(std::static_pointer_cast<C>(c->shared_from_this()));
        return true;
    });
}

}  // namespace engine
