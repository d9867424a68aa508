/*
 * Holds one node of the object tree: its place among parent and children, its active flag and its
 * transform. The local pose is the stored truth, and world values are worked out on demand and
 * cached. RefreshWorld brings the parents up to date first, so a valid cache implies valid caches
 * all the way up, and InvalidateWorld relies on that when it stops early. Changes to the flag or
 * the parent compare the effective active state before and after, and call on the scene to run
 * hooks only if it differs.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "engine/scene/Scene.h"

namespace engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

// Scene::Destroy marks only the object it was given, so descendants learn of it by walking up.
bool SceneObject::IsDestroying() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o->destroying_) return true;
    return false;
}

void SceneObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    bool now = ActiveInHierarchy();
    // Switching on a child of an inactive parent changes only the flag: the effective state is off
    // before and after, and hooks wait for the parent.
    if (!scene_ || was == now) return;
    if (now)
        scene_->Activate(*this);
    else
        scene_->Deactivate(*this);
}

int SceneObject::SiblingIndex() const {
    // With neither parent nor scene, the object's own children stand in as a list that does not
    // contain it, which gives 0.
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    // Read before relinking, while the old parent still defines the world pose.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    bool was = ActiveInHierarchy();

    // The old list may hold the only owning reference, so erasing from it without this one could
    // delete the object in mid-call.
    std::shared_ptr<SceneObject> self = shared_from_this();
    auto& from = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
    if (parent_ || scene_) from.erase(std::remove(from.begin(), from.end(), self), from.end());
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(self);
        if (parent->scene_ != scene_ && scene_ == nullptr) scene_ = parent->scene_;
    } else if (scene_) {
        scene_->roots_.push_back(self);
    }
    if (keepWorldPose) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent ? parent->LossyScale() : Vec3(1);
        // Divides axis by axis: world scale 2 under a parent of scale 4 gives local 0.5. A zero
        // parent axis gives 0 in place of a division by zero.
        localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0);
    }
    // Needed even after the setters, which return early if the local value happens to be unchanged
    // although the parent is new.
    Touch();
    bool now = ActiveInHierarchy();
    if (scene_ && was != now) {
        if (now)
            scene_->Activate(*this);
        else
            scene_->Deactivate(*this);
    }
}

// An empty path gives the object itself, and ".." above the root gives null. The first child with
// a matching name is taken for good: if it lacks the rest of the path, a later sibling of the same
// name is not tried.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "A//B" equals "A/B" and a leading slash has no effect.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            continue;
        }
        const SceneObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

// An object counts as its own child here. SetParent thereby refuses an object as its own parent,
// and Scene::TransferKeptObjects catches the kept root's own components.
bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

std::string SceneObject::Path() const {
    std::string p;
    for (const SceneObject* o = this; o; o = o->parent_)
        p = "/" + o->name_ + p;
    return p;
}

// Writing the value already there is no change: the transform version, the cached world poses and the
// render pose stay, so a parked vehicle whose parts are put back where they stand costs nothing downstream.
void SceneObject::SetLocalPosition(Vec3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    Touch();
}
void SceneObject::SetLocalRotation(Quat q) {
    // Normalized before comparing, so a scaled copy of the current rotation counts as no change.
    q = glm::normalize(q);
    if (q == localRotation_) return;
    localRotation_ = q;
    Touch();
}
void SceneObject::SetLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    Touch();
}

Mat4 SceneObject::LocalMatrix() const {
    Mat4 m = glm::mat4_cast(localRotation_);
    // Scaling the rotation's columns gives translation * rotation * scale without further matrix
    // products.
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = Vec4(localPosition_, 1);
    return m;
}

void SceneObject::InvalidateWorld() {
    // If this object is stale, its descendants are too, so the walk can end here.
    if (!worldValid_) return;
    worldValid_ = false;
    for (auto& c : children_)
        c->InvalidateWorld();
}

void SceneObject::RefreshWorld() const {
    if (worldValid_) return;
    if (parent_) {
        parent_->RefreshWorld();
        world_ = parent_->world_ * LocalMatrix();
        // Built from rotations alone, so scale in the matrices cannot leak into it.
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        world_ = LocalMatrix();
        worldRotation_ = localRotation_;
    }
    worldValid_ = true;
    // The inverse is worked out only when WorldToLocal asks for it.
    inverseValid_ = false;
}

// The object's own render pose wins. Otherwise the nearest ancestor with a subtree correction
// applies it on top of the world matrix, unless a render anchor on this object or on a nearer
// ancestor ends the search.
Mat4 SceneObject::RenderMatrix() const {
    if (renderPose_) return *renderPose_;
    if (!renderAnchor_)
        for (const SceneObject* p = parent_; p; p = p->parent_) {
            if (p->subtreeCorrection_) return *p->subtreeCorrection_ * WorldMatrix();
            if (p->renderAnchor_) break;
        }
    return WorldMatrix();
}

Mat4 SceneObject::WorldMatrix() const {
    RefreshWorld();
    return world_;
}

Vec3 SceneObject::Position() const {
    if (!parent_) return localPosition_;
    parent_->RefreshWorld();
    // Needs only the parent's matrix, so the object's own cache may stay stale.
    return Vec3(parent_->world_ * Vec4(localPosition_, 1));
}

void SceneObject::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->WorldToLocal(p) : p);
}

Quat SceneObject::Rotation() const {
    RefreshWorld();
    return worldRotation_;
}

void SceneObject::SetRotation(Quat q) {
    // Takes the parent's rotation out from the left: a parent turned 30 degrees and a target of 90
    // about the same axis leave 60 as the local angle.
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

void SceneObject::SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 SceneObject::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

Vec3 SceneObject::LocalToWorld(Vec3 p) const {
    return Vec3(WorldMatrix() * Vec4(p, 1));
}
Vec3 SceneObject::WorldToLocal(Vec3 p) const {
    RefreshWorld();
    if (!inverseValid_) {
        worldInverse_ = glm::inverse(world_);
        inverseValid_ = true;
    }
    return Vec3(worldInverse_ * Vec4(p, 1));
}
// Applies rotation only, so the vector keeps its length whatever the object's scale.
Vec3 SceneObject::LocalToWorldDirection(Vec3 d) const {
    return Rotation() * d;
}
Vec3 SceneObject::WorldToLocalDirection(Vec3 d) const {
    return glm::inverse(Rotation()) * d;
}

void SceneObject::Translate(Vec3 delta, Space space) {
    // In Self space the delta is turned but not scaled, so one unit stays one world unit under a
    // scaled parent.
    SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void SceneObject::Rotate(Vec3 eulerDegrees, Space space) {
    Quat r = QuatFromEuler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * Rotation());
}

void SceneObject::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = AngleAxis(degrees, axis);
    // Swings the offset from the point: around the origin, 180 degrees about y takes (1, 0, 0) to
    // (-1, 0, 0).
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void SceneObject::LookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - Position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(LookRotation(d, up));
}

Component* SceneObject::AttachComponent(std::shared_ptr<Component> c, const TypeInfo& type) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->type_ = &type;
    components_.push_back(std::move(c));
    // type_ must be set by now, since listing the component reads its hook mask. On an inactive or
    // sceneless object OnCreated waits for Scene::Activate.
    if (scene_ && ActiveInHierarchy()) scene_->ActivateNew(*raw);
    return raw;
}

}  // namespace engine
