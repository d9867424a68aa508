/*
 * Runs the life of a tree of shared objects and their components, from creation through switching
 * on and off to deferred destruction. New subtrees are linked in by Attach first and get their
 * hooks from Activate afterwards, so a hook finds its object already in the tree. Activate and
 * Deactivate keep the typed indexes, the live list and the per-hook lists in step with that tree.
 * Leaving a live or hook list nulls a slot and shifts nothing; CompactLive closes the gaps once
 * ProcessDestructions has worked through its queue. Those lists hold raw pointers, so a component
 * must be unlisted before the tree lets go of it.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace engine {

Scene::Scene(Runtime& runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {}

Scene::~Scene() {
    // Runs in the destructor body, while the lists that the hooks reach through the scene still
    // exist.
    TearDown();
}

SceneObject* Scene::CreateObject(const std::string& name, SceneObject* parent) {
    auto obj = std::make_shared<SceneObject>(name);
    return Adopt(std::move(obj), parent);
}

SceneObject* Scene::Adopt(std::shared_ptr<SceneObject> object, SceneObject* parent) {
    SceneObject* raw = object.get();
    Attach(object, parent);
    // Under an inactive parent no hook runs now; they run when that parent is switched on and
    // Activate walks down to this object.
    if (raw->ActiveInHierarchy()) Activate(*raw);
    return raw;
}

void Scene::Attach(const std::shared_ptr<SceneObject>& obj, SceneObject* parent) {
    SetSceneRecursive(*obj, this);
    obj->parent_ = parent;
    // A world pose cached while the subtree stood alone was worked out without this parent, so it
    // must be dropped here.
    obj->InvalidateWorld();
    if (parent)
        parent->children_.push_back(obj);
    else
        roots_.push_back(obj);
}

void Scene::SetSceneRecursive(SceneObject& obj, Scene* scene) {
    obj.scene_ = scene;
    for (auto& c : obj.children_)
        SetSceneRecursive(*c, scene);
}

SceneObject* Scene::Spawn(const std::string& templateName, Vec3 position, Quat rotation,
                          SceneObject* parent) {
    std::vector<ContentError> errors;
    Json expanded;
    auto& content = runtime_.Content();
    if (!content.ExpandTemplate(templateName, expanded, errors)) {
        for (auto& e : errors)
            log::Error(e.Text());
        // A failure that brings no errors is logged as an unknown name, so a failed spawn leaves
        // at least one line in the log.
        if (errors.empty()) log::Error("no template named \"" + templateName + "\"");
        return nullptr;
    }
    LoadContext ctx;
    ctx.scene = this;
    return Place(content.Build(expanded, ctx), ctx, position, rotation, parent);
}

// Last stage shared by Spawn and Clone. References are resolved before the subtree is attached, so
// a failed copy is dropped before the scene lists it or runs its hooks. A single entry in
// ctx.errors rejects the whole copy, even when an object was built.
SceneObject* Scene::Place(std::shared_ptr<SceneObject> built, LoadContext& ctx, Vec3 position, Quat rotation,
                          SceneObject* parent) {
    if (built) {
        ctx.root = built.get();
        ctx.ResolveReferences();
    }
    if (!built || !ctx.errors.empty()) {
        for (auto& e : ctx.errors)
            log::Error(e.Text());
        return nullptr;
    }
    // The pose is in world space, so the parent has to be linked before it is set: under an
    // unrotated, unscaled parent at x = 10, a position of x = 12 becomes local x = 2. Hooks come
    // last and therefore see the final pose.
    Attach(built, parent);
    built->SetPosition(position);
    built->SetRotation(rotation);
    if (built->ActiveInHierarchy()) Activate(*built);
    return built.get();
}

namespace {
// Writes local poses, so children keep their place relative to the copied root. Place then
// overrides the root's position and rotation, but its local scale stays as written here.
Json Serialize(const SceneObject& o, const SaveContext& ctx) {
    Json j;
    j["name"] = o.Name();
    j["tag"] = o.Tag();
    j["layer"] = o.Layer();
    j["active"] = o.ActiveSelf();
    Vec3 p = o.LocalPosition(), e = o.LocalEulerAngles(), s = o.LocalScale();
    j["position"] = {p.x, p.y, p.z};
    j["rotation"] = {e.x, e.y, e.z};
    j["scale"] = {s.x, s.y, s.z};
    Json comps = Json::array();
    for (auto& c : o.Components()) {
        Json cj = c->Type().WriteFields(c.get(), ctx);
        // Set after WriteFields, so these two keys win over reflected fields of the same name.
        cj["type"] = c->Type().name;
        cj["enabled"] = c->Enabled();
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    Json kids = Json::array();
    for (auto& ch : o.Children())
        kids.push_back(Serialize(*ch, ctx));
    j["children"] = std::move(kids);
    return j;
}
}  // namespace

// Copies by way of JSON: Serialize writes the live subtree, Build makes new objects from it, and
// Place treats the result like a spawned template.
SceneObject* Scene::Clone(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
    SaveContext save{&original, true};
    Json j = Serialize(original, save);
    LoadContext ctx;
    ctx.scene = this;
    ctx.allowPointers = true;
    ctx.file = "(copy of " + original.Path() + ")";
    return Place(runtime_.Content().Build(j, ctx), ctx, position, rotation, parent);
}

// Switches a subtree on, parent before children. A component gets OnCreated once in its life, then
// joins the typed indexes, and becomes live only if it is enabled. Repeated calls are harmless to
// the lists because Present and ActivateComponent ignore components that are already on.
void Scene::Activate(SceneObject& obj) {
    // An object whose own flag is off ends the walk here, and its children stay off with it. The
    // scene check skips objects that a hook has destroyed or moved to another scene.
    if (!obj.activeSelf_ || obj.scene_ != this) return;
    // Copy: a creation hook may add components or children.
    std::vector<std::shared_ptr<Component>> comps = obj.components_;
    for (auto& c : comps) {
        if (!obj.ActiveInHierarchy()) return;  // a hook switched the object off again
        if (c->destroying_) continue;
        if (!c->created_) {
            // Set before the call, so a hook that switches its object off and on again does not
            // get a second OnCreated from the nested Activate.
            c->created_ = true;
            c->OnCreated();
        }
        if (!obj.ActiveInHierarchy()) return;
        Present(*c);
        if (c->enabled_) ActivateComponent(*c);
    }
    // Copied after the component hooks have run, so children they added are included. The parent
    // check in the loop skips a child that an earlier hook has moved elsewhere.
    std::vector<std::shared_ptr<SceneObject>> kids = obj.children_;
    for (auto& k : kids)
        if (k->parent_ == &obj && obj.ActiveInHierarchy()) Activate(*k);
}

// Expects an object that is active in the hierarchy, which AttachComponent checks. Components
// added to an inactive object wait for Activate instead.
void Scene::ActivateNew(Component& c) {
    if (!c.created_) {
        c.created_ = true;
        c.OnCreated();
    }
    // Checked after OnCreated because that hook may switch the object off or destroy the
    // component.
    if (!c.object_->ActiveInHierarchy() || c.destroying_) return;
    Present(c);
    if (c.enabled_) ActivateComponent(c);
}

void Scene::Present(Component& c) {
    // TypedIndex::Add does not look for duplicates; this flag is what keeps a component from being
    // listed twice.
    if (c.present_) return;
    c.present_ = true;
    for (auto& index : indexes_)
        index->Add(c);
}

// Has to run while the component is still a complete object, because the indexes find their entry
// through dynamic_cast.
void Scene::Absent(Component& c) {
    if (!c.present_) return;
    c.present_ = false;
    for (auto& index : indexes_)
        index->Remove(c);
}

void Scene::ActivateComponent(Component& c) {
    if (c.live_) return;
    c.live_ = true;
    // The component remembers its own index, so switching it off needs no search through live_.
    c.slot_ = static_cast<int>(live_.size());
    live_.push_back(&c);
    ListHooks(c);
    // queued_ outlasts a switch-off: a component turned on, off and on again before its first
    // frame still has one entry and gets one OnFirstFrame.
    if (!c.started_ && !c.queued_) {
        c.queued_ = true;
        firstFramePending_.push_back(&c);
    }
    // Comes after all listing is done, so a hook that disables its own component finds complete
    // entries to undo.
    c.OnEnabled();
}

void Scene::DeactivateComponent(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    if (c.slot_ >= 0 && c.slot_ < static_cast<int>(live_.size()) && live_[c.slot_] == &c) {
        // Nulled and not erased, since ForEachLive may be walking the list and other components
        // store their indexes into it. With slots 0, 1 and 2 in use, dropping 1 leaves the last
        // component at 2 until CompactLive moves it to 1.
        live_[c.slot_] = nullptr;
        liveHoles_ = true;
    }
    c.slot_ = -1;
    UnlistHooks(c);
    c.OnDisabled();
}

void Scene::ListHooks(Component& c) {
    // Bit k of the mask stands for list k, so the mask must follow the order of HookList: a value
    // of 5 joins lists 0 and 2, the step and after-frame hooks. A component without a type is
    // listed by the full mask.
    unsigned overridden = c.type_ ? c.type_->hooks : hooks::kAll;
    for (int k = 0; k < kHookLists; ++k)
        if (overridden & (1u << k)) {
            c.hookSlots_[k] = static_cast<int>(hookLists_[k].size());
            hookLists_[k].push_back(&c);
        }
}

void Scene::UnlistHooks(Component& c) {
    for (int k = 0; k < kHookLists; ++k) {
        int slot = c.hookSlots_[k];
        auto& list = hookLists_[k];
        if (slot >= 0 && slot < static_cast<int>(list.size()) && list[slot] == &c) {
            list[slot] = nullptr;
            liveHoles_ = true;
        }
        c.hookSlots_[k] = -1;
    }
}

void Scene::Deactivate(SceneObject& obj) {
    // Called after the object (or a parent) went inactive: every live component below it goes off.
    std::vector<std::shared_ptr<Component>> comps = obj.components_;
    for (auto& c : comps) {
        // Disabled components are indexed too while their object is active, so Absent is needed
        // even where DeactivateComponent has nothing to do.
        Absent(*c);
        DeactivateComponent(*c);
        runtime_.StopRoutinesOf(*c);
    }
    std::vector<std::shared_ptr<SceneObject>> kids = obj.children_;
    // A child whose own flag is off was already off before this call, and so was everything below
    // it.
    for (auto& k : kids)
        if (k->activeSelf_) Deactivate(*k);
}

// An immediate request marks the object at once and ignores repeats. A delayed one leaves it
// unmarked until it falls due, so several may be queued for one object. The queue holds weak
// pointers and does not keep its targets alive.
void Scene::Destroy(SceneObject* object, double delay) {
    if (!object) return;
    if (delay <= 0) {
        if (object->destroying_) return;
        object->destroying_ = true;
        // Minus infinity makes the entry due at the next ProcessDestructions, whatever the clock
        // says.
        destroyQueue_.push_back({object->weak_from_this(), {}, -std::numeric_limits<double>::infinity()});
    } else {
        destroyQueue_.push_back({object->weak_from_this(), {}, runtime_.time.time + delay});
    }
}

void Scene::Destroy(Component* component, double delay) {
    if (!component) return;
    if (delay <= 0) {
        if (component->destroying_) return;
        component->destroying_ = true;
        destroyQueue_.push_back({{}, component->weak_from_this(), -std::numeric_limits<double>::infinity()});
    } else {
        destroyQueue_.push_back({{}, component->weak_from_this(), runtime_.time.time + delay});
    }
}

int Scene::ProcessDestructions(double now) {
    int count = 0;
    // Destruction hooks may destroy more; bounded so a hook that keeps spawning cannot hang the frame.
    for (int round = 0; round < 16; ++round) {
        std::vector<PendingDestroy> due;
        // Moves due entries to the tail in the order they were requested, then takes them out of
        // the queue before any hook runs, so hooks can queue more without disturbing this loop.
        // The small tolerance lets an entry for 12.5 go when rounding has left the clock a hair
        // below it. Entries left after the last round wait for the next call.
        auto it = std::stable_partition(destroyQueue_.begin(), destroyQueue_.end(),
                                        [now](const PendingDestroy& p) { return p.at > now + 1e-9; });
        due.assign(std::make_move_iterator(it), std::make_move_iterator(destroyQueue_.end()));
        destroyQueue_.erase(it, destroyQueue_.end());
        if (due.empty()) break;
        for (auto& p : due) {
            if (auto o = p.object.lock()) {
                // Skips an object that already went with its parent, as DestroyNow clears scene_,
                // and one that has moved to another scene.
                if (o->scene_ != this) continue;
                DestroyNow(*o);
                // Counts queue entries for objects: a subtree destroyed through its top adds one,
                // and components add nothing.
                ++count;
            } else if (auto c = p.component.lock()) {
                if (c->object_ && c->object_->scene_ == this) DestroyComponentNow(*c);
            }
        }
    }
    CompactLive();
    return count;
}

void Scene::DestroyComponentNow(Component& c) {
    // The owner's list may hold the last reference; this one keeps the component alive through its
    // hooks and the erase below.
    std::shared_ptr<Component> keep = c.shared_from_this();
    c.destroying_ = true;
    Absent(c);
    DeactivateComponent(c);
    runtime_.StopRoutinesOf(c);
    runtime_.CancelCalls(c, {});
    // A component whose OnCreated never ran gets no OnDestroyed either.
    if (c.created_) c.OnDestroyed();
    firstFramePending_.erase(std::remove(firstFramePending_.begin(), firstFramePending_.end(), &c),
                             firstFramePending_.end());
    auto& list = c.object_->components_;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
}

void Scene::DestroyNow(SceneObject& obj) {
    std::shared_ptr<SceneObject> keep = obj.shared_from_this();
    obj.destroying_ = true;
    if (obj.ActiveInHierarchy()) {
        // Switch the subtree off first so every disabled hook runs before any destroyed hook.
        Deactivate(obj);
    }
    // Children first, then the object's own components.
    std::vector<std::shared_ptr<SceneObject>> kids = obj.children_;
    // Each child erases itself from obj.children_, so the loop needs the copy.
    for (auto& k : kids)
        DestroyNow(*k);
    std::vector<std::shared_ptr<Component>> comps = obj.components_;
    for (auto& c : comps) {
        c->destroying_ = true;
        Absent(*c);
        DeactivateComponent(*c);
        runtime_.StopRoutinesOf(*c);
        runtime_.CancelCalls(*c, {});
        if (c->created_) c->OnDestroyed();
    }
    if (!firstFramePending_.empty())
        firstFramePending_.erase(std::remove_if(firstFramePending_.begin(), firstFramePending_.end(),
                                                [&obj](Component* c) { return c->object_ == &obj; }),
                                 firstFramePending_.end());
    kept_.erase(std::remove(kept_.begin(), kept_.end(), &obj), kept_.end());
    // Picked while parent_ is still set, because it decides which list owns the object.
    auto& list = obj.parent_ ? obj.parent_->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    obj.components_.clear();
    obj.children_.clear();
    obj.parent_ = nullptr;
    obj.InvalidateWorld();
    // A null scene marks the object as gone for ProcessDestructions, Activate and TearDown, even
    // if someone still holds a shared pointer to it.
    obj.scene_ = nullptr;
}

SceneObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') == std::string_view::npos) return FindByName(nameOrPath);
    // The leading slash is optional once there is another one: "/A/B" and "A/B" both look for root
    // "A" and then "B" below it. If several roots share the name, the next is tried when the rest
    // of the path is not found.
    std::string_view rest = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
    size_t slash = rest.find('/');
    std::string_view rootName = rest.substr(0, slash);
    for (auto& r : roots_)
        if (r->Name() == rootName) {
            if (slash == std::string_view::npos) return r.get();
            if (SceneObject* o = r->Find(rest.substr(slash + 1))) return o;
        }
    return nullptr;
}

namespace {
// Depth first, parent before children. An inactive object hides its whole subtree, so starting at
// the roots the object's own flag is enough to test.
SceneObject* FindByNameIn(SceneObject& o, std::string_view name, bool includeInactive) {
    if (!includeInactive && !o.ActiveSelf()) return nullptr;
    if (o.Name() == name) return &o;
    for (auto& c : o.Children())
        if (SceneObject* f = FindByNameIn(*c, name, includeInactive)) return f;
    return nullptr;
}
void CollectTagged(SceneObject& o, std::string_view tag, std::vector<SceneObject*>& out) {
    if (!o.ActiveSelf()) return;
    if (o.Tag() == tag) out.push_back(&o);
    for (auto& c : o.Children())
        CollectTagged(*c, tag, out);
}
size_t CountObjects(const SceneObject& o) {
    size_t n = 1;
    for (auto& c : o.Children())
        n += CountObjects(*c);
    return n;
}
}  // namespace

SceneObject* Scene::FindByName(std::string_view name, bool includeInactive) const {
    for (auto& r : roots_)
        if (SceneObject* f = FindByNameIn(*r, name, includeInactive)) return f;
    return nullptr;
}

std::vector<SceneObject*> Scene::FindTagged(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& r : roots_)
        CollectTagged(*r, tag, out);
    return out;
}

void Scene::KeepAcrossScenes(SceneObject* object) {
    if (!object || object->scene_ != this) return;
    // TransferKeptObjects takes only roots, so a child is detached from its parent first.
    if (object->parent_) object->SetParent(nullptr);
    if (!IsKeptAcrossScenes(object)) kept_.push_back(object);
}

bool Scene::IsKeptAcrossScenes(const SceneObject* object) const {
    return std::find(kept_.begin(), kept_.end(), object) != kept_.end();
}

size_t Scene::ObjectCount() const {
    size_t n = 0;
    for (auto& r : roots_)
        n += CountObjects(*r);
    return n;
}

void Scene::RunPendingFirstFrames() {
    if (firstFramePending_.empty()) return;
    std::vector<Component*> pending;
    // Components queued by these hooks go into the emptied list and wait for the next call.
    pending.swap(firstFramePending_);
    for (Component* c : pending) {
        // Cleared even for a component that is off, so that ActivateComponent can queue it again.
        c->queued_ = false;
        if (!c->live_ || c->started_) continue;  // switched off before its first frame: runs when back on
        c->started_ = true;
        c->OnFirstFrame();
    }
}

template <class F>
void Scene::RunHook(HookList list, F&& f) {
    // Works on a copy because hooks may append to the list and reallocate it; components that come
    // on during the pass wait for the next one. scratch_ is shared by all passes, so RunHook must
    // not be called from within a hook.
    scratch_.assign(hookLists_[list].begin(), hookLists_[list].end());
    for (Component* c : scratch_) {
        // A hook earlier in this pass may have switched this one off; slots are nulled, never freed
        // mid-frame.
        if (c && c->live_ && c->started_ && !c->resting_) f(*c);
    }
}

void Scene::RunPhysicsStepHooks() {
    RunHook(kStepHooks, [](Component& c) { c.OnPhysicsStep(); });
}
void Scene::RunFrameHooks() {
    RunHook(kFrameHooks, [](Component& c) { c.OnFrame(); });
}
void Scene::RunAfterFrameHooks() {
    RunHook(kAfterFrameHooks, [](Component& c) { c.OnAfterFrame(); });
}

void Scene::CompactLive() {
    if (!liveHoles_) return;
    liveHoles_ = false;
    // Closes gaps in place and keeps the order: [A, null, C] becomes [A, C], and C's slot changes
    // from 2 to 1. Stored slots must be rewritten together with the move, or later removals would
    // miss their entry.
    size_t w = 0;
    for (size_t r = 0; r < live_.size(); ++r) {
        Component* c = live_[r];
        if (!c) continue;
        c->slot_ = static_cast<int>(w);
        live_[w++] = c;
    }
    live_.resize(w);
    for (int k = 0; k < kHookLists; ++k) {
        auto& list = hookLists_[k];
        size_t kept = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            Component* c = list[r];
            if (!c) continue;
            c->hookSlots_[k] = static_cast<int>(kept);
            list[kept++] = c;
        }
        list.resize(kept);
    }
}

// Moves kept roots to the next scene without running any hooks, so components stay live and
// started on the way.
void Scene::TransferKeptObjects(Scene& next) {
    std::vector<SceneObject*> kept = kept_;
    kept_.clear();
    for (SceneObject* o : kept) {
        // An object that is being destroyed, or was given a parent since it was marked, stays
        // behind.
        if (o->destroying_ || o->parent_) continue;
        auto it = std::find_if(roots_.begin(), roots_.end(), [o](auto& r) { return r.get() == o; });
        if (it == roots_.end()) continue;
        std::shared_ptr<SceneObject> keep = *it;
        roots_.erase(it);
        next.roots_.push_back(keep);
        next.kept_.push_back(o);
        SetSceneRecursive(*o, &next);
        MoveTypedEntries(*o, next);
        // Move the subtree's live components and pending first frames along with it.
        for (size_t i = 0; i < live_.size(); ++i) {
            Component* c = live_[i];
            if (c && c->object_->IsChildOf(o)) {
                live_[i] = nullptr;
                liveHoles_ = true;
                c->slot_ = static_cast<int>(next.live_.size());
                next.live_.push_back(c);
                // hookSlots_ has room for one scene's indexes, so the old entries must be nulled
                // before the new ones are written.
                UnlistHooks(*c);
                next.ListHooks(*c);
            }
        }
        for (auto it2 = firstFramePending_.begin(); it2 != firstFramePending_.end();) {
            if ((*it2)->object_->IsChildOf(o)) {
                next.firstFramePending_.push_back(*it2);
                it2 = firstFramePending_.erase(it2);
            } else {
                ++it2;
            }
        }
    }
    // Delayed destructions of kept objects go along too.
    for (auto& p : destroyQueue_) {
        auto obj = p.object.lock();
        auto comp = p.component.lock();
        SceneObject* o = obj ? obj.get() : (comp ? comp->object_ : nullptr);
        // Relies on scene_ having been switched above. The entry also stays in the old queue,
        // where the scene check in ProcessDestructions passes it over.
        if (o && o->scene_ == &next) next.destroyQueue_.push_back(p);
    }
}

// Covers disabled components as well, which the walk over live_ does not reach.
void Scene::MoveTypedEntries(SceneObject& o, Scene& next) {
    for (auto& c : o.components_)
        if (c->present_) {
            Absent(*c);
            next.Present(*c);
        }
    for (auto& ch : o.children_)
        MoveTypedEntries(*ch, next);
}

void Scene::TearDown() {
    // The destructor calls this again after an explicit teardown.
    if (tearingDown_) return;
    tearingDown_ = true;
    std::vector<std::shared_ptr<SceneObject>> roots = roots_;
    for (auto& r : roots)
        if (r->scene_ == this) DestroyNow(*r);
    roots_.clear();
    live_.clear();
    for (auto& list : hookLists_)
        list.clear();
    firstFramePending_.clear();
    destroyQueue_.clear();
    // Ends the life of the lists that ComponentsOfType handed out by reference.
    indexes_.clear();
}

}  // namespace engine
