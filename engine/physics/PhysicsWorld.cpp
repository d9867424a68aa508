/*
 * Mirrors scene components into a Bullet world and carries the results back. Registering or
 * marking a component only sets flags; the next Sync rebuilds what is flagged and copies
 * transforms moved by game code into Bullet, using summed transform versions to tell what changed.
 * A step then runs wheels, pending forces and drag, the simulation, the write back to the scene,
 * and last the contact and trigger events. Queries and character moves run Sync first, so they see
 * transforms changed since the last step. Per-component states are owned by two maps and shared by
 * raw pointer with the lists, the bodies and the Bullet objects' proxies, so anything removed must
 * leave those users before its state is freed.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/physics/Wheel.h"
#include "engine/physics/detail/BulletState.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace engine {

using namespace physics::detail;

namespace {

// Points further apart than this are kept by Bullet for warm starting but are not touching.
constexpr btScalar kTouchDistance = 0.01f;

// Layer 5 gives bit 32. A layer outside 0 to 31 gives 0, which matches no mask, so such a shape is
// left out of masked queries and adds nothing to its proxy's layers.
uint32_t LayerBit(const SceneObject& o) {
    int l = o.Layer();
    return l >= 0 && l < 32 ? 1u << l : 0u;
}

// Sum of the transform versions from `o` up to, but not including, `stop`. Versions only grow, so the
// sum changes whenever any of them does.
uint64_t ChainVersion(const SceneObject* o, const SceneObject* stop) {
    // The +1 makes a link count even at version 0: an object at version 3 under a parent at
    // version 0 gives 4 + 1 = 5, and putting that parent in place changes the sum from 4. With a
    // null `stop` the walk goes up to the root.
    uint64_t v = 0;
    for (; o && o != stop; o = o->Parent())
        v += o->TransformVersion() + 1;
    return v;
}

btTransform ObjectPose(const SceneObject& o) {
    return ToBt(o.Position(), o.Rotation());
}

// The frame of a shape: its object's pose moved by the scaled centre offset.
btTransform ShapePose(const Shape& s) {
    // The pose itself carries no scale, because a btTransform has none; the scale goes into the
    // shape when it is built. Here it only stretches the offset: a centre of (0, 1, 0) under a
    // scale of 2 puts the frame 2 units along the object's own up axis.
    const SceneObject& o = s.Object();
    Quat r = o.Rotation();
    return ToBt(o.Position() + r * (s.center * o.LossyScale()), r);
}

// Compared per axis with a small tolerance, so rounding noise does not force a rebuild. A NaN on
// either side compares as different.
bool SameScale(Vec3 a, Vec3 b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-5f)));
}

// A quaternion and its negative are the same rotation, so w may be close to 1 or to -1. The length
// is squared: 1e-12 means an offset below a millionth of a unit.
bool IsIdentity(const btTransform& t) {
    return t.getOrigin().length2() < 1e-12 && std::fabs(std::fabs(t.getRotation().w()) - 1) < 1e-7;
}

// The order of the two pointers matters for both equality and hash, so the same two shapes must
// always be given lower address first. DispatchContacts does that before it looks a pair up.
struct PairKey {
    const Shape* a;
    const Shape* b;
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};
struct PairHash {
    size_t operator()(const PairKey& k) const {
        return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
    }
};

}  // namespace

// Decides which Bullet objects may touch: the layer matrix, nothing between two static objects, nothing
// between the parts of one body, and no solid contact between a kinematic body and static scenery. Game
// code moves a kinematic body where it likes, so neither side could push the other, and a parked vehicle
// resting on the ground would otherwise cost a terrain test every step. Triggers still see both.
struct PairFilter : btOverlapFilterCallback {
    // Points at Impl::matrix, so a change of the matrix is seen by the next test without another
    // call. Pairs Bullet has already accepted are not asked about again; RefreshFilters deals with
    // those.
    const uint32_t* matrix = nullptr;
    // One-sided on purpose: `k` is tried as the kinematic body and `s` as the scenery, so the
    // caller asks in both orders. A character has no body either, and the mover test keeps it from
    // counting as scenery.
    static bool KinematicAgainstStatic(const Proxy& k, const Proxy& s) {
        return k.body && k.body->kinematic && !s.body && !s.mover;
    }
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = ProxyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        auto* b = ProxyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0;
        if (!a->body && !b->body) {
            // Characters move without a body; they still enter triggers.
            if (!((a->mover && b->trigger) || (b->mover && a->trigger))) return false;
        }
        // Triggers and concave shapes riding on a body carry that body in their own proxies, so
        // this also keeps them from meeting the body they ride on.
        if (a->body && a->body == b->body) return false;
        if (!a->trigger && !b->trigger && (KinematicAgainstStatic(*a, *b) || KinematicAgainstStatic(*b, *a)))
            return false;
        // Visits the set bits from the lowest up: for 0b1010 it tests layer 1, clears that bit,
        // then tests layer 3. A body's bits are the union of its shapes' layers, so a pass here
        // means that some combination may touch; DispatchContacts checks the exact two shapes
        // again before it reports them.
        for (uint32_t bits = a->layerBits; bits; bits &= bits - 1) {
            int l = __builtin_ctz(bits);
            if (matrix[l] & b->layerBits) return true;
        }
        return false;
    }
};

// The order of the Bullet members matters: the dispatcher is built from the config, and the world
// from the dispatcher, broadphase, solver and config. Members are destroyed in reverse, so the
// world goes before the parts it points to.
struct PhysicsWorld::Impl {
    PhysicsWorld& self;
    Runtime* runtime = nullptr;
    PairFilter filter;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Row x, bit y says whether layers x and y collide. SetLayerCollision writes both halves, so
    // readers may look up either order.
    uint32_t matrix[32];

    // Owns the states. They live behind unique_ptr, so their addresses survive a rehash of the
    // map, and the lists, owners and followers can hold raw pointers to them.
    std::unordered_map<Shape*, std::unique_ptr<ShapeState>> shapes;
    std::unordered_map<RigidBody*, std::unique_ptr<BodyState>> bodies;
    // The same states in registration order, for the per-step loops.
    std::vector<ShapeState*> shapeList;
    std::vector<BodyState*> bodyList;
    std::vector<Wheel*> wheels;
    std::vector<BodyState*> staleBounds;  // bodies whose compound children moved during this Sync
    // Says that some state needs RebuildStructure. It is acted on in Sync, so many registrations
    // or edits between two syncs cost one pass.
    bool structureDirty = true;
    // RefreshFilters is reached only through RebuildStructure, so whoever sets this must set
    // structureDirty as well.
    bool filtersDirty = false;
    // Simulated time so far. AfterFrameHooks takes it from the runtime's clock to find how far the
    // frame lies past the last step.
    double steppedTime = 0;
    // Goes up before contacts are gathered, so the first gathering runs with 1 and the initial
    // Pair::seen of 0 can never pass for the current step.
    uint64_t stepIndex = 0;

    struct Pair {
        Shape* a = nullptr;  // a < b
        Shape* b = nullptr;
        bool trigger = false;
        uint64_t seen = 0;
        std::vector<ContactPoint> points;  // seen from a
    };
    // Pairs touching as of the last gathering. A pair new to this map raises a begin or enter
    // event, and one that is no longer stamped raises an end or leave event, so dropping an entry
    // by hand drops its closing event too.
    std::unordered_map<PairKey, Pair, PairHash> pairs;

    explicit Impl(PhysicsWorld& w) : self(w) {
        // Starts with every layer meeting every other. The filter is installed while the world is
        // still empty, so no pair is accepted without it.
        std::fill(std::begin(matrix), std::end(matrix), 0xffffffffu);
        filter.matrix = matrix;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0, -9.81f, 0));
    }

    ~Impl() {
        // Objects leave the Bullet world here, while the world member still exists; the maps' own
        // destruction would free them without taking them out. The components can outlive this
        // world, so their pointers back to it are cleared.
        for (auto& [s, st] : shapes) {
            DestroyProxy(st->proxy);
            s->world_ = nullptr;
        }
        for (auto& [b, st] : bodies) {
            DestroyProxy(st->proxy);
            b->world_ = nullptr;
            b->state_ = nullptr;
        }
        for (Wheel* w : wheels)
            w->world_ = nullptr;
    }

    // ---- building ----

    void DestroyProxy(std::unique_ptr<Proxy>& p) {
        // The world holds raw pointers, so the object is taken out before it is freed. A rigid
        // body has its own removal call because the dynamics world lists it separately from plain
        // collision objects. A null proxy is accepted, and the pointer is null afterwards.
        if (!p) return;
        if (p->object) {
            if (auto* rb = btRigidBody::upcast(p->object.get()))
                world.removeRigidBody(rb);
            else
                world.removeCollisionObject(p->object.get());
        }
        p.reset();
    }

    BodyState* FindOwner(Shape& s) {
        // A character is moved by MoveCharacter and not by a body, so it stays ownerless even when
        // its object sits below one.
        if (dynamic_cast<CharacterMover*>(&s)) return nullptr;
        return BodyAbove(s.Object());
    }

    // The nearest registered body on the object or its parents; with `nearestOnly`, the state of the
    // nearest body whether registered or not (null when it is not). By registered type rather than a cast
    // per component: this runs for every wheel and for every shape that moved relative to its body, every
    // step. RigidBody is never derived from.
    BodyState* BodyAbove(SceneObject& from, bool nearestOnly = false) {
        static const TypeInfo& type = TypeOf<RigidBody>();
        for (SceneObject* o = &from; o; o = o->Parent())
            for (auto& c : o->Components())
                if (&c->Type() == &type) {
                    auto it = bodies.find(static_cast<RigidBody*>(c.get()));
                    // An unregistered body is passed over here, and a shape then belongs to the
                    // next registered body further up. A wheel asks with `nearestOnly`, so it gets
                    // null rather than pushing on some body above its own.
                    if (it != bodies.end()) return it->second.get();
                    if (nearestOnly) return nullptr;
                }
        return nullptr;
    }

    // The user pointer is set before the object is added, because adding it can make Bullet ask
    // PairFilter about overlaps at once, and the filter reads the proxy from there. Group 1 with
    // mask -1 rejects nothing, which leaves the decision to PairFilter.
    void AddObject(Proxy& p, btCollisionObject* o) {
        o->setUserPointer(&p);
        if (auto* rb = btRigidBody::upcast(o))
            world.addRigidBody(rb, 1, -1);
        else
            world.addCollisionObject(o, 1, -1);
    }

    // A shape with an object of its own: static, a trigger or concave shape riding on a body, or a
    // character capsule.
    void BuildOwnProxy(ShapeState& s) {
        // The old object goes first, so a shape that cannot be built is left with no proxy, and
        // callers have to test for that. The scale is recorded even then, which lets Sync tell a
        // later change of scale from a mere move.
        DestroyProxy(s.proxy);
        Shape& shape = *s.shape;
        s.scale = shape.Object().LossyScale();
        BuiltShape built = BuildShape(shape, s.scale);
        if (!built.shape) return;
        auto p = std::make_unique<Proxy>();
        p->body = s.owner;
        p->trigger = shape.isTrigger;
        p->mover = dynamic_cast<CharacterMover*>(&shape) != nullptr;
        p->layerBits = LayerBit(shape.Object());
        p->shapes = {&shape};
        s.inner = built.inner;
        // The proxy keeps the built shape alive for as long as the collision object, which stores
        // only a raw pointer to it.
        p->parts.push_back(std::move(built));
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(p->CollisionShape());
        int flags = obj->getCollisionFlags();
        // These objects are placed through setWorldTransform and never by the solver, which is
        // what Bullet calls kinematic. Deactivation is off so they go on being tested;
        // UpdateFollowers later overrides this for followers of a sleeping body.
        if (s.owner || p->mover) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            obj->setActivationState(DISABLE_DEACTIVATION);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            // Scenery counts as asleep, so a sleeping body resting on it is not tested against it again
            // until the body wakes. Anything awake still collides with it.
            obj->setActivationState(ISLAND_SLEEPING);
        }
        // Bullet still finds contact points for such an object but does not push anything apart.
        // DispatchContacts turns those points into enter and leave events.
        if (shape.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        obj->setCollisionFlags(flags);
        obj->setFriction(0.6f);
        obj->setWorldTransform(OwnProxyPose(s));
        obj->setInterpolationWorldTransform(obj->getWorldTransform());
        p->object = std::move(obj);
        AddObject(*p, p->object.get());
        s.proxy = std::move(p);
        // Remembers the size the capsule was built with. MoveCharacter compares these with the
        // component's current values and rebuilds when they differ, so game code can change
        // height, radius or centre directly.
        if (auto* m = dynamic_cast<CharacterMover*>(&shape)) {
            s.builtHeight = m->height;
            s.builtRadius = m->radius;
            s.builtCenter = m->center;
        }
    }

    // A follower is placed from its body's pose and the `local` offset kept by Sync, so it follows
    // the body without its own chain being walked. `inner` is the extra transform BuildShape
    // returned with the Bullet shape and comes last in both cases.
    btTransform OwnProxyPose(const ShapeState& s) const {
        if (s.owner) return ObjectPose(s.owner->body->Object()) * s.local * s.inner;
        return ShapePose(*s.shape) * s.inner;
    }

    // Throws the body's Bullet object away and makes a new one from the component, its owned
    // shapes and their current poses. Velocity is carried across in the component's fields. Owners
    // must be settled before this runs, since the shapes are picked by `owner`.
    void RebuildBody(BodyState& b) {
        RigidBody& body = *b.body;
        SceneObject& obj = body.Object();
        // A kinematic body's velocity is Bullet's estimate from its moves; what game code set while it was
        // kinematic is what it starts with when released.
        if (b.rb && !b.kinematic) {
            body.velocity_ = FromBt(b.rb->getLinearVelocity());
            body.angularVelocity_ = FromBt(b.rb->getAngularVelocity());
        }
        // At this point `b.kinematic` is still the mode of the last build and `body.isKinematic`
        // the wanted one. Going from dynamic to kinematic clears the velocity just read, so the
        // old motion does not come back on release.
        if (body.isKinematic && !b.kinematic) body.velocity_ = body.angularVelocity_ = Vec3(0);
        DestroyProxy(b.proxy);
        b.rb = nullptr;
        b.solids.clear();
        b.followers.clear();

        btTransform objPose = ObjectPose(obj);
        btTransform objInv = objPose.inverse();
        // Bullet places a body by its centre of mass, so the Bullet pose is the object's pose
        // times `com`, and the children are moved the opposite way. With a centre of (0, -0.5, 0)
        // the Bullet body sits 0.5 below the object's origin, and a shape at that origin becomes a
        // child at +0.5.
        b.com = btTransform(btQuaternion::getIdentity(), ToBt(body.centerOfMass));
        btTransform comInv = b.com.inverse();
        b.kinematic = body.isKinematic;

        auto p = std::make_unique<Proxy>();
        p->body = &b;
        std::vector<std::pair<ShapeState*, BuiltShape>> solids;
        for (ShapeState* st : shapeList) {
            Shape* shape = st->shape;
            if (st->owner != &b) continue;
            // Pose, version and scale are recorded together, so the next Sync finds nothing moved.
            // childIndex stays -1 unless the shape ends up among the solids.
            st->local = objInv * ShapePose(*shape);
            st->version = ChainVersion(&shape->Object(), &obj);
            st->rebuild = false;
            st->childIndex = -1;
            st->scale = shape->Object().LossyScale();
            BuiltShape built = BuildShape(*shape, st->scale);
            if (!built.shape) {
                DestroyProxy(st->proxy);
                continue;
            }
            // Triggers and concave shapes get collision objects of their own. The shape built here
            // only served to sort it into this group and is dropped; BuildOwnProxy builds it again
            // at the end, once `local` is up to date.
            if (shape->isTrigger || built.concave) {
                b.followers.push_back(st);
                continue;
            }
            // The shape may have had its own object until now, as scenery or as a trigger. Left in
            // place, it would stand in the world next to the body's copy.
            DestroyProxy(st->proxy);
            st->inner = built.inner;
            solids.emplace_back(st, std::move(built));
        }
        // Keep the compound order stable from build to build.
        std::sort(solids.begin(), solids.end(), [](auto& x, auto& y) {
            return x.first->shape->Object().Path() +
                       std::to_string(reinterpret_cast<uintptr_t>(x.first->shape)) <
                   y.first->shape->Object().Path() +
                       std::to_string(reinterpret_cast<uintptr_t>(y.first->shape));
        });
        // A lone shape that sits exactly on the body's frame is used directly, which saves the
        // compound. Sync relies on this: if such a shape moves later there is no child to shift,
        // so it asks for a rebuild.
        bool single = solids.size() == 1 && IsIdentity(solids[0].first->local * solids[0].first->inner) &&
                      IsIdentity(b.com);
        if (!single && !solids.empty())
            p->compound = std::make_unique<btCompoundShape>(true, int(solids.size()));
        for (auto& [st, built] : solids) {
            // Taken before the push, so the index is the same in `parts`, in `shapes` and among
            // the compound's children. Sync uses it to move a single child. The compound keeps a
            // raw pointer to the child, and `parts` owns it.
            st->childIndex = int(p->parts.size());
            if (p->compound) p->compound->addChildShape(comInv * st->local * st->inner, built.shape.get());
            p->shapes.push_back(st->shape);
            p->layerBits |= LayerBit(st->shape->Object());
            b.solids.push_back(st);
            p->parts.push_back(std::move(built));
        }
        // A body without solid shapes still needs some shape in Bullet. The empty one touches
        // nothing but lets the body fall, take forces and carry followers.
        if (solids.empty()) {
            BuiltShape empty;
            empty.shape = std::make_unique<btEmptyShape>();
            p->parts.push_back(std::move(empty));
        }
        for (ShapeState* f : b.followers)
            p->layerBits |= LayerBit(f->shape->Object());

        // Mass 0 tells Bullet that the body is not moved by forces, as a kinematic one needs. A
        // dynamic body is held at 1e-4 or more, since 0 would turn it static.
        btScalar mass = b.kinematic ? 0 : std::max(body.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            // There is no shape to work the inertia out from, so a tenth of the mass is used on
            // each axis: mass 10 gives 1.
            if (solids.empty())
                inertia = btVector3(1, 1, 1) * mass * 0.1f;
            else
                p->CollisionShape()->calculateLocalInertia(mass, inertia);
            // Bullet reads an inertia of 0 as an axis that cannot turn, so each axis gets a tiny
            // floor. Written as a negated comparison, the test catches NaN as well.
            for (int i = 0; i < 3; ++i)
                if (!(inertia[i] > 1e-6f)) inertia[i] = 1e-6f;
        }
        // No motion state is passed: poses go in through Sync and come out through WriteBack.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, p->CollisionShape(), inertia);
        info.m_startWorldTransform = objPose * b.com;
        info.m_linearDamping = 0;  // drag is applied by the step itself, see Step
        info.m_angularDamping = 0;
        info.m_friction = 0.6f;
        info.m_restitution = 0;
        auto rb = std::make_unique<btRigidBody>(info);
        if (b.kinematic) {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->setActivationState(DISABLE_DEACTIVATION);
        }
        // The flag has to be set before the body is added, because addRigidBody hands the world's
        // gravity to any body that lacks it.
        if (!body.useGravity) rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.rb = rb.get();
        p->object = std::move(rb);
        AddObject(*p, p->object.get());
        if (!body.useGravity) b.rb->setGravity(btVector3(0, 0, 0));
        ApplyFactors(b);
        if (!b.kinematic) {
            // Multiplying by the factors removes the part along frozen axes: a velocity of (3, 1,
            // 0) with Y frozen starts as (3, 0, 0).
            b.rb->setLinearVelocity(ToBt(body.velocity_) * b.rb->getLinearFactor());
            b.rb->setAngularVelocity(ToBt(body.angularVelocity_) * b.rb->getAngularFactor());
        }
        b.proxy = std::move(p);
        // Stamps the pose just used, or the next Sync would take it for a move by game code and
        // treat a dynamic body as teleported.
        b.version = ChainVersion(&obj, nullptr);
        b.rebuild = false;
        b.lockedPos = obj.Position();
        // With both poses equal, interpolation does not blend across the rebuild.
        b.prevPos = b.curPos = obj.Position();
        b.prevRot = b.curRot = obj.Rotation();
        body.state_ = &b;
        for (ShapeState* f : b.followers)
            BuildOwnProxy(*f);
    }

    // A factor of 0 makes Bullet ignore forces and impulses along that axis, and 1 leaves it free.
    // Needs a built `rb`.
    void ApplyFactors(BodyState& b) {
        RigidBody& r = *b.body;
        b.rb->setLinearFactor(
            btVector3(r.freezePositionX ? 0 : 1, r.freezePositionY ? 0 : 1, r.freezePositionZ ? 0 : 1));
        b.rb->setAngularFactor(
            btVector3(r.freezeRotationX ? 0 : 1, r.freezeRotationY ? 0 : 1, r.freezeRotationZ ? 0 : 1));
    }

    // Owners, compounds and own objects after shapes or bodies came, went or moved between bodies.
    void RebuildStructure() {
        // Works in three rounds, and the order matters: first every shape gets its owner, then the
        // flagged bodies are rebuilt from those owners, then the flagged shapes without an owner
        // get their own objects. RebuildBody clears the flag of the shapes it takes in.
        structureDirty = false;
        for (ShapeState* st : shapeList) {
            BodyState* owner = FindOwner(*st->shape);
            if (owner != st->owner) {
                // Both sides change when a shape moves between bodies: the old one has to drop the
                // part and the new one has to take it in.
                if (st->owner) st->owner->rebuild = true;
                if (owner) owner->rebuild = true;
                st->owner = owner;
                st->rebuild = true;
            } else if (st->rebuild && owner) {
                owner->rebuild = true;
            }
        }
        for (BodyState* b : bodyList)
            if (b->rebuild) RebuildBody(*b);
        for (ShapeState* st : shapeList)
            if (!st->owner && st->rebuild) {
                st->rebuild = false;
                st->version = ChainVersion(&st->shape->Object(), nullptr);
                BuildOwnProxy(*st);
            }
        // Comes last, so the objects built above are in the world when the pairs are renewed.
        if (filtersDirty) RefreshFilters();
    }

    void RefreshFilters() {
        filtersDirty = false;
        // Pairs already found were accepted under the old matrix; re-adding the objects drops them.
        std::vector<btCollisionObject*> objs;
        // Works from a copy, because removing and re-adding objects reorders the world's own
        // array.
        for (int i = 0; i < world.getNumCollisionObjects(); ++i)
            objs.push_back(world.getCollisionObjectArray()[i]);
        for (btCollisionObject* o : objs) {
            btBroadphaseProxy* bp = o->getBroadphaseHandle();
            if (bp) broadphase.getOverlappingPairCache()->cleanProxyFromPairs(bp, &dispatcher);
        }
        for (btCollisionObject* o : objs) {
            if (auto* rb = btRigidBody::upcast(o)) {
                // Re-adding gives the object a new broadphase entry, so its overlaps are found
                // again and put to PairFilter under the new matrix.
                world.removeRigidBody(rb);
                world.addRigidBody(rb, 1, -1);
            } else {
                world.removeCollisionObject(o);
                world.addCollisionObject(o, 1, -1);
            }
        }
    }

    // Picks up what game code did to transforms since the last step.
    void Sync(float dt) {
        // Shapes that moved relative to their body, or static shapes that moved at all.
        for (ShapeState* st : shapeList) {
            Shape* shape = st->shape;
            // RebuildStructure will work out owner, pose and version afresh, so there is nothing
            // to update piecemeal.
            if (st->rebuild) {
                structureDirty = true;
                continue;
            }
            // For an owned shape the count stops below the body, so a body that moves with its
            // parts does not make them look moved. A shape on the body's own object sums to 0 and
            // is skipped here.
            const SceneObject* stop = st->owner ? &st->owner->body->Object() : nullptr;
            uint64_t v = ChainVersion(&shape->Object(), stop);
            if (v == st->version) continue;
            st->version = v;
            // A new parent can mean another owner, and a new scale needs a new Bullet shape.
            // Anything else is a plain move and is handled in place below.
            if (FindOwner(*shape) != st->owner || !SameScale(shape->Object().LossyScale(), st->scale)) {
                st->rebuild = true;
                structureDirty = true;
                continue;
            }
            if (!st->owner) {
                if (st->proxy) {
                    st->proxy->object->setWorldTransform(OwnProxyPose(*st));
                    // The bounds are renewed at once, because a query may follow this Sync without
                    // a step in between.
                    world.updateSingleAabb(st->proxy->object.get());
                }
                continue;
            }
            BodyState& b = *st->owner;
            st->local = ObjectPose(b.body->Object()).inverse() * ShapePose(*shape);
            // Followers have index -1 and need no more than the new `local`; UpdateFollowers
            // places them at the end of Sync.
            if (st->childIndex >= 0) {
                if (b.proxy && b.proxy->compound) {
                    // The compound's bounds are worked out once for all its moved children, below.
                    b.proxy->compound->updateChildTransform(st->childIndex,
                                                            b.com.inverse() * st->local * st->inner, false);
                    // The flag lists a body once however many parts moved: five moved parts cost
                    // one recalculation.
                    if (!b.boundsStale) {
                        b.boundsStale = true;
                        staleBounds.push_back(&b);
                    }
                } else {
                    // The body was built around one shape sitting exactly on its frame. That no
                    // longer holds, so it needs a compound.
                    b.rebuild = true;
                    structureDirty = true;
                }
            }
        }
        for (BodyState* b : staleBounds)
            if (b->boundsStale) {
                b->boundsStale = false;
                if (b->proxy && b->proxy->compound) b->proxy->compound->recalculateLocalAabb();
            }
        staleBounds.clear();
        if (structureDirty) RebuildStructure();

        for (BodyState* b : bodyList) {
            if (!b->rb) continue;
            SceneObject& obj = b->body->Object();
            uint64_t v = ChainVersion(&obj, nullptr);
            // WriteBack and RebuildBody stamp the version after their own changes, so a difference
            // here means that something else moved the object or one of its parents.
            if (v == b->version) continue;
            b->version = v;
            btTransform t = ObjectPose(obj) * b->com;
            b->rb->setWorldTransform(t);
            // For a kinematic body the interpolation transform is left at the old pose on purpose.
            // Bullet takes the velocity of a kinematic body from the gap between the two, and that
            // velocity is what drags or pushes things touching it.
            if (!b->kinematic) {
                // A teleport: no sweep between the old and new pose, no smear in the drawing.
                b->rb->setInterpolationWorldTransform(t);
                b->rb->activate(true);
                b->prevPos = obj.Position();
                b->prevRot = obj.Rotation();
            } else {
                b->prevPos = b->curPos;
                b->prevRot = b->curRot;
            }
            b->curPos = obj.Position();
            b->curRot = obj.Rotation();
            // Frozen axes hold the place game code last put the body at, so a teleport moves the
            // lock along with it.
            b->lockedPos = b->curPos;
            world.updateSingleAabb(b->rb);
        }
        (void)dt;
        // Runs last, when bodies and local offsets are both settled.
        UpdateFollowers();
    }

    void UpdateFollowers() {
        for (BodyState* b : bodyList) {
            // A follower sleeps with its body, so it is only tested against what is awake.
            bool asleep = b->rb && !b->kinematic && !b->rb->isActive();
            for (ShapeState* f : b->followers)
                if (f->proxy) {
                    btCollisionObject* o = f->proxy->object.get();
                    // forceActivationState is needed here: the plain setActivationState refuses to
                    // leave DISABLE_DEACTIVATION, so a follower could never be put to sleep with
                    // its body.
                    o->forceActivationState(asleep ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
                    o->setWorldTransform(OwnProxyPose(*f));
                    world.updateSingleAabb(o);
                }
        }
    }

    // ---- stepping ----

    void ApplyPendingAndDrag(float dt) {
        for (BodyState* b : bodyList) {
            RigidBody* body = b->body;
            btRigidBody* rb = b->rb;
            if (!rb || b->kinematic) {
                // Forces asked for on a kinematic or unbuilt body are dropped, so they do not pile
                // up and burst out when it is released.
                body->force_ = body->torque_ = body->acceleration_ = body->angularAcceleration_ = Vec3(0);
                continue;
            }
            bool pushed = body->force_ != Vec3(0) || body->torque_ != Vec3(0) ||
                          body->acceleration_ != Vec3(0) || body->angularAcceleration_ != Vec3(0);
            if (pushed) {
                // Wakes the body before pushing, since Bullet does not integrate a sleeping one.
                rb->activate(true);
                rb->applyCentralForce(ToBt(body->force_));
                rb->applyTorque(ToBt(body->torque_));
                // Accelerations ignore mass, so they go straight into the velocity: 10 over a step
                // of 0.02 adds 0.2. Forces go through Bullet, which divides by the mass.
                rb->setLinearVelocity(rb->getLinearVelocity() +
                                      ToBt(body->acceleration_ * dt) * rb->getLinearFactor());
                rb->setAngularVelocity(rb->getAngularVelocity() +
                                       ToBt(body->angularAcceleration_ * dt) * rb->getAngularFactor());
                body->force_ = body->torque_ = body->acceleration_ = body->angularAcceleration_ = Vec3(0);
            }
            if (!rb->isActive()) continue;
            // The last step's values move to `earlier` before they are overwritten. MakeContact
            // compares the two to judge how hard something hit, so they are taken before this
            // step's drag.
            b->earlierVelocity = b->preVelocity;
            b->earlierAngularVelocity = b->preAngularVelocity;
            b->earlierCenter = b->preCenter;
            b->preVelocity = FromBt(rb->getLinearVelocity());
            b->preAngularVelocity = FromBt(rb->getAngularVelocity());
            b->preCenter = FromBt(rb->getCenterOfMassPosition());
            // Each step keeps a share of the velocity: drag 2 at 0.02 keeps 0.96. Drag 60 would
            // give -0.2, and the floor at 0 makes that a stop instead of a reversal.
            float lin = std::max(0.0f, 1 - body->drag * dt);
            float ang = std::max(0.0f, 1 - body->angularDrag * dt);
            rb->setLinearVelocity(rb->getLinearVelocity() * lin * rb->getLinearFactor());
            rb->setAngularVelocity(rb->getAngularVelocity() * ang * rb->getAngularFactor());
        }
    }

    void WriteBack() {
        for (BodyState* b : bodyList) {
            RigidBody* body = b->body;
            btRigidBody* rb = b->rb;
            // Done for every body first, so one that is skipped below ends with equal poses, which
            // AfterFrameHooks reads as standing still.
            b->prevPos = b->curPos;
            b->prevRot = b->curRot;
            if (!rb || b->kinematic || !rb->isActive()) continue;
            SceneObject& obj = body->Object();
            // Undoes the centre-of-mass shift, to get from Bullet's pose back to the object's.
            btTransform t = rb->getWorldTransform() * b->com.inverse();
            Vec3 p = FromBt(t.getOrigin());
            // The linear factor stops velocity along a frozen axis, but the position is still
            // restored exactly, so small shifts do not add up over many steps.
            if (body->freezePositionX) p.x = b->lockedPos.x;
            if (body->freezePositionY) p.y = b->lockedPos.y;
            if (body->freezePositionZ) p.z = b->lockedPos.z;
            Quat q = glm::normalize(FromBt(t.getRotation()));
            obj.SetPositionAndRotation(p, q);
            // Setting the pose raised the version; the new sum marks this as physics' own write,
            // which the next Sync must not take for a teleport.
            b->version = ChainVersion(&obj, nullptr);
            b->curPos = p;
            b->curRot = q;
        }
    }

    // Sync comes first so wheels and forces act on bodies that match the scene. Contacts come last
    // because their handlers run game code, which may move or remove anything, and by then the
    // poses are written back.
    void Step(float dt) {
        Sync(dt);
        StepWheels(dt);
        ApplyPendingAndDrag(dt);
        // With 0 substeps Bullet advances by exactly `dt` in one go and keeps no leftover time of
        // its own; the caller decides the step length.
        world.stepSimulation(dt, 0, dt);
        ++stepIndex;
        WriteBack();
        UpdateFollowers();
        DispatchContacts();
    }

    // ---- contacts and triggers ----

    RigidBody* BodyOf(const Shape* s) const {
        // Looks the shape up by address, so one that is no longer registered gives null.
        auto it = shapes.find(const_cast<Shape*>(s));
        if (it == shapes.end() || !it->second->owner) return nullptr;
        return it->second->owner->body;
    }

    // Static shapes count as not awake, and so do unregistered ones. A character with a proxy
    // counts as awake, because nothing puts it to sleep.
    bool Awake(const Shape* s) const {
        auto it = shapes.find(const_cast<Shape*>(s));
        if (it == shapes.end()) return false;
        const ShapeState& st = *it->second;
        if (st.owner) return st.owner->rb && st.owner->rb->isActive();
        return st.proxy && st.proxy->mover;
    }

    // Holds weak references and its own copy of the points, because a handler for an earlier event
    // may destroy shapes or change the pair table before this one is delivered.
    struct Event {
        enum Kind { Begin, End, Enter, Leave } kind;
        std::weak_ptr<Component> a, b;     // the two shapes
        std::vector<ContactPoint> points;  // seen from a
    };

    static bool ProxyAwake(const Proxy& p) {
        if (p.body) return p.body->rb && p.body->rb->isActive();
        return p.mover;
    }

    // Gathers touching points per shape pair, compares the result with the pairs known before, and
    // turns the differences into events. Handlers run only after the pair table is finished with,
    // since they may unregister shapes and so erase from it.
    void DispatchContacts() {
        std::vector<PairKey> fresh;
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int count = m->getNumContacts();
            // A manifold can exist for two objects that are merely near each other, with no point
            // in it.
            if (count == 0) continue;
            Proxy* p0 = ProxyOf(m->getBody0());
            Proxy* p1 = ProxyOf(m->getBody1());
            // Both asleep (or static): their pairs stand as they were.
            if (!p0 || !p1 || (!ProxyAwake(*p0) && !ProxyAwake(*p1))) continue;
            bool trigger = p0->trigger || p1->trigger;
            for (int j = 0; j < count; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (pt.getDistance() > kTouchDistance) continue;
                // Bullet reports objects, and the index says which part was touched, so a compound
                // body yields a pair for each of its touching shapes.
                Shape* s0 = p0->ShapeAt(pt.m_index0);
                Shape* s1 = p1->ShapeAt(pt.m_index1);
                if (!s0 || !s1 || s0 == s1) continue;
                // The broadphase passed the two objects on the union of their layers. These two
                // shapes may still be on layers that do not collide.
                if (!self.LayersCollide(s0->Object().Layer(), s1->Object().Layer())) continue;
                // Bullet may list the two objects in either order, so the lower address is made
                // `a`.
                bool swap = s1 < s0;
                PairKey key{swap ? s1 : s0, swap ? s0 : s1};
                auto [it, isNew] = pairs.try_emplace(key);
                Pair& pair = it->second;
                if (isNew) {
                    pair.a = const_cast<Shape*>(key.a);
                    pair.b = const_cast<Shape*>(key.b);
                    pair.trigger = trigger;
                    fresh.push_back(key);
                }
                // The first point of this step clears those of the last one. Further points add
                // up, even when they come from another manifold between the same two shapes.
                if (pair.seen != stepIndex) {
                    pair.points.clear();
                    pair.seen = stepIndex;
                }
                // Bullet's normal points from body 1 to body 0; ours out of the other shape.
                Vec3 normal = FromBt(pt.m_normalWorldOnB);
                // After a swap `a` is Bullet's body 1, so the normal has to be turned round to
                // point out of `b`.
                if (swap) normal = -normal;
                Vec3 where = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
                pair.points.push_back({where, normal, float(pt.getDistance())});
            }
        }
        if (fresh.empty() && pairs.empty()) return;
        std::vector<Event> events;
        for (const PairKey& k : fresh) {
            Pair& pair = pairs[k];
            events.push_back({pair.trigger ? Event::Enter : Event::Begin, pair.a->weak_from_this(),
                              pair.b->weak_from_this(), pair.points});
        }
        for (auto it = pairs.begin(); it != pairs.end();) {
            Pair& pair = it->second;
            // Pairs with both sides asleep were skipped while gathering, so a missing stamp does
            // not mean that they parted. They stay until one of them wakes.
            if (pair.seen == stepIndex || (!Awake(pair.a) && !Awake(pair.b))) {
                ++it;
                continue;
            }
            events.push_back({pair.trigger ? Event::Leave : Event::End,
                              pair.a->weak_from_this(),
                              pair.b->weak_from_this(),
                              {}});
            it = pairs.erase(it);
        }
        for (Event& e : events)
            Deliver(e);
    }

    Contact MakeContact(Shape& me, Shape& other, const std::vector<ContactPoint>& points, bool flip) const {
        Contact c;
        c.shape = &me;
        c.otherShape = &other;
        c.body = BodyOf(&me);
        c.otherBody = BodyOf(&other);
        c.points = points;
        // The points were stored as seen from `a`; the contact handed to `b` needs the normals the
        // other way.
        if (flip)
            for (auto& p : c.points)
                p.normal = -p.normal;
        Vec3 at = c.points.empty() ? me.Object().Position() : c.points[0].point;
        // End events carry no points, so the speed is taken at the shape's own position and there
        // is no normal to compare approaches along.
        if (c.points.empty()) {
            c.relativeVelocity = ImpactVelocity(&me, at, 0) - ImpactVelocity(&other, at, 0);
            return c;
        }
        // Bullet's solver starts stopping shapes a step before they touch, so by the time a contact is
        // reported a landing ball stands nearly still. The handler wants to know how hard it landed:
        // take the faster approach of the last two steps.
        Vec3 n = c.points[0].normal;
        Vec3 now = ImpactVelocity(&me, at, 0) - ImpactVelocity(&other, at, 0);
        Vec3 before = ImpactVelocity(&me, at, 1) - ImpactVelocity(&other, at, 1);
        // The normal points out of the other shape towards this one, so approaching gives a
        // negative product. A ball landing on a floor with `before` at -5 and `now` at -0.1
        // reports the -5.
        c.relativeVelocity = glm::dot(before, n) < glm::dot(now, n) ? before : now;
        return c;
    }

    // A shape's velocity at a point as it was when the step began (age 0) or the step before (age 1).
    Vec3 ImpactVelocity(const Shape* s, Vec3 at, int age) const {
        auto it = shapes.find(const_cast<Shape*>(s));
        if (it == shapes.end() || !it->second->owner) return Vec3(0);
        const BodyState& b = *it->second->owner;
        if (!b.rb) return Vec3(0);
        // ApplyPendingAndDrag records no velocities for kinematic bodies, so the body is asked
        // directly, whichever age is wanted.
        if (b.kinematic) return b.body->GetPointVelocity(at);
        // Velocity of a point on a turning body: centre velocity plus spin times arm. A spin of
        // (0, 0, 1) and a point 2 units along X add (0, 2, 0).
        if (age == 1) return b.earlierVelocity + glm::cross(b.earlierAngularVelocity, at - b.earlierCenter);
        return b.preVelocity + glm::cross(b.preAngularVelocity, at - b.preCenter);
    }

    // Runs a handler on the components of the shape's object and of its body's object.
    template <class F>
    void RunOn(Shape& shape, F&& f) {
        // The body's object is added only when it differs, so a shape sitting on the body itself
        // does not get the event twice.
        std::vector<SceneObject*> targets{&shape.Object()};
        if (RigidBody* rb = BodyOf(&shape))
            if (&rb->Object() != &shape.Object()) targets.push_back(&rb->Object());
        for (SceneObject* o : targets) {
            // Handlers may add, remove or switch off components; walk a snapshot.
            std::vector<std::shared_ptr<Component>> comps = o->Components();
            for (auto& c : comps)
                if (c->IsActiveAndEnabled()) f(*c);
        }
    }

    void Deliver(const Event& e) {
        // The locks keep both components alive while handlers run. If either is already gone the
        // event is dropped for both sides.
        auto ca = e.a.lock(), cb = e.b.lock();
        if (!ca || !cb) return;
        auto* a = static_cast<Shape*>(ca.get());
        auto* b = static_cast<Shape*>(cb.get());
        if (!a->Object().ActiveInHierarchy() && !b->Object().ActiveInHierarchy()) return;
        switch (e.kind) {
            case Event::Begin:
            case Event::End: {
                // Both views are built before any handler runs, so what the first side's handlers
                // do to velocities does not change what the second side is told.
                Contact forA = MakeContact(*a, *b, e.points, false);
                Contact forB = MakeContact(*b, *a, e.points, true);
                bool begin = e.kind == Event::Begin;
                if (a->Object().ActiveInHierarchy())
                    RunOn(*a, [&](Component& c) { begin ? c.OnContactBegin(forA) : c.OnContactEnd(forA); });
                if (b->Object().ActiveInHierarchy())
                    RunOn(*b, [&](Component& c) { begin ? c.OnContactBegin(forB) : c.OnContactEnd(forB); });
                break;
            }
            case Event::Enter:
            case Event::Leave: {
                bool enter = e.kind == Event::Enter;
                if (a->Object().ActiveInHierarchy())
                    RunOn(*a, [&](Component& c) { enter ? c.OnEnterTrigger(*b) : c.OnLeaveTrigger(*b); });
                if (b->Object().ActiveInHierarchy())
                    RunOn(*b, [&](Component& c) { enter ? c.OnEnterTrigger(*a) : c.OnLeaveTrigger(*a); });
                break;
            }
        }
    }

    // Drops the pairs silently, without an end or leave event. Used when a shape goes away or gets
    // a new object; if it is touching again afterwards it counts as a new pair.
    void ForgetPairs(const Shape* s) {
        for (auto it = pairs.begin(); it != pairs.end();)
            it = (it->first.a == s || it->first.b == s) ? pairs.erase(it) : std::next(it);
    }

    // ---- queries ----

    struct RayCollector : btCollisionWorld::RayResultCallback {
        uint32_t mask;
        bool ignoreTriggers;
        bool all;
        const BodyState* exclude;
        btVector3 from, to;
        std::vector<RayHit> hits;
        RayCollector(uint32_t m, bool ig, bool a, const BodyState* ex, btVector3 f, btVector3 t)
            : mask(m), ignoreTriggers(ig), all(a), exclude(ex), from(f), to(t) {}

        // A quick test on the whole object, whose bits are the union of its shapes' layers. The
        // shape actually hit is checked again in addSingleResult.
        bool needsCollision(btBroadphaseProxy* bp) const override {
            Proxy* p = ProxyOf(static_cast<btCollisionObject*>(bp->m_clientObject));
            if (!p || (ignoreTriggers && p->trigger) || !(p->layerBits & mask)) return false;
            if (exclude && p->body == exclude) return false;
            return true;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            Proxy* p = ProxyOf(r.m_collisionObject);
            // For a compound Bullet puts the child's index into m_triangleIndex. Without shape
            // information -1 is passed on.
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Shape* s = p ? p->ShapeAt(index) : nullptr;
            // Returning the unchanged fraction leaves the ray at its present length, so this hit
            // hides nothing behind it.
            if (!s || !(LayerBit(s->Object()) & mask)) return m_closestHitFraction;
            if (!all && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            RayHit h;
            h.point = FromBt(from.lerp(to, r.m_hitFraction));
            h.normal = SafeNormalize(FromBt(n));
            // The fraction runs along the whole ray: 0.25 of a ray 20 long is a distance of 5.
            h.distance = float((to - from).length() * r.m_hitFraction);
            h.shape = s;
            h.body = p->body ? p->body->body : nullptr;
            // When collecting all hits the fraction is left alone, so farther objects still
            // report. Otherwise each nearer hit shortens the ray and replaces the one held.
            if (all) {
                hits.push_back(h);
                return m_closestHitFraction;
            }
            hits.assign(1, h);
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
    };

    std::vector<RayHit> Ray(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                            bool ignoreTriggers, bool all, const BodyState* exclude = nullptr) {
        Vec3 d = SafeNormalize(direction);
        // The direction need not have unit length, but a zero one gives no hits. The negated
        // comparison turns away a NaN distance along with zero and negative ones.
        if (d == Vec3(0) || !(maxDistance > 0)) return {};
        maxDistance = std::min(maxDistance, 1e6f);  // also catches infinity
        btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
        RayCollector cb(mask, ignoreTriggers, all, exclude, from, to);
        world.rayTest(from, to, cb);
        if (all) {
            std::sort(cb.hits.begin(), cb.hits.end(),
                      [](const RayHit& x, const RayHit& y) { return x.distance < y.distance; });
            // One ray can hit several triangles of the same mesh. With the hits sorted by
            // distance, keeping the first per shape keeps its nearest.
            std::vector<RayHit> unique;
            for (const RayHit& h : cb.hits)
                if (std::none_of(unique.begin(), unique.end(),
                                 [&](const RayHit& u) { return u.shape == h.shape; }))
                    unique.push_back(h);
            return unique;
        }
        return cb.hits;
    }

    struct OverlapCollector : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe;
        uint32_t mask;
        bool ignoreTriggers;
        std::vector<Shape*> found;
        bool needsCollision(btBroadphaseProxy* bp) const override {
            auto* o = static_cast<btCollisionObject*>(bp->m_clientObject);
            if (o == probe) return false;
            Proxy* p = ProxyOf(o);
            return p && (p->layerBits & mask) && !(ignoreTriggers && p->trigger);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // Bullet also reports points of shapes that are close but still apart; a positive
            // distance is such a gap.
            if (cp.getDistance() > 0) return 0;
            // Bullet may hand over the two objects in either order, so the side that is not the
            // probe has to be picked out first.
            bool probeFirst = w0->getCollisionObject() == probe;
            const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            Proxy* p = ProxyOf(other);
            Shape* s = p ? p->ShapeAt(probeFirst ? i1 : i0) : nullptr;
            if (s && (LayerBit(s->Object()) & mask) &&
                std::find(found.begin(), found.end(), s) == found.end())
                found.push_back(s);
            return 0;
        }
    };

    std::vector<Shape*> Overlap(Vec3 center, float radius, uint32_t mask, bool ignoreTriggers) {
        // A radius of 0 is allowed and becomes a tiny sphere, which tests a point. Negative, NaN
        // and infinite values find nothing.
        if (!(radius >= 0) || !std::isfinite(radius)) return {};
        btSphereShape sphere(std::max(radius, 1e-4f));
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
        OverlapCollector cb;
        cb.probe = &probe;
        cb.mask = mask;
        cb.ignoreTriggers = ignoreTriggers;
        world.contactTest(&probe, cb);
        return cb.found;
    }

    // ---- wheels ----

    struct WheelContact {
        Wheel* wheel;
        BodyState* body;
        btVector3 point, normal;
        float load;
    };

    // Kept from step to step so a step allocates nothing for its wheels.
    std::vector<WheelContact> groundedScratch;
    std::unordered_map<BodyState*, int> perBodyScratch;

    // Runs in two passes, because friction is shared among a body's grounded wheels and their
    // number is known only once all rays are cast. The forces are handed to Bullet and take effect
    // in the simulation that follows in the same step.
    void StepWheels(float dt) {
        if (wheels.empty()) return;
        std::vector<WheelContact>& grounded = groundedScratch;
        std::unordered_map<BodyState*, int>& perBody = perBodyScratch;
        grounded.clear();
        perBody.clear();
        for (Wheel* w : wheels) {
            if (!w->IsActiveAndEnabled()) continue;
            BodyState* b = BodyAbove(w->Object(), true);
            // Inertia of a solid disc, half of mass times radius squared: mass 20 and radius 0.4
            // give 1.6. The floor keeps the divisions below finite for a wheel without mass or
            // radius.
            float I = std::max(1e-3f, 0.5f * w->wheelMass * w->radius * w->radius);
            // Spin: motor, then the wheel's own damping, then the brake, which never reverses it.
            w->spin_ += w->motorTorque / I * dt;
            // The share lost is capped at 1, so strong damping stops the wheel and does not
            // reverse it.
            w->spin_ -= w->spin_ * std::min(1.0f, w->wheelDampingRate / I * dt);
            float brake = std::max(0.0f, w->brakeTorque) / I * dt;
            // With a brake of 5 for this step a spin of 3 becomes 0, and a spin of -8 becomes -3.
            w->spin_ = std::fabs(w->spin_) <= brake ? 0.0f : w->spin_ - std::copysign(brake, w->spin_);

            SceneObject& o = w->Object();
            Vec3 up = o.UpDir();
            Vec3 top = o.Position();
            // The ray starts at the wheel object's position, the top of the travel, and must reach
            // the bottom of the tyre with the suspension fully extended.
            float reach = std::max(0.0f, w->suspensionDistance) + std::max(0.01f, w->radius);
            float prevCompression = w->compression_;
            if (b && b->rb && !b->kinematic) {
                if (w->motorTorque != 0) b->rb->activate(true);
                // A vehicle asleep on its wheels stays as it was, standing on them, and like the body
                // the wheels stop turning: a wheel left to spin down for ever would keep moving its
                // mesh, and everything on it, on a vehicle that is parked.
                if (!b->rb->isActive()) {
                    w->spin_ = 0;
                    continue;
                }
            }
            // Starts from a wheel hanging free at full travel; the rest of the pass changes that
            // only if the ray meets ground.
            w->grounded_ = false;
            w->ground_ = nullptr;
            w->travel_ = std::max(0.0f, w->suspensionDistance);
            w->compression_ = 0;
            if (!b || !b->rb || b->kinematic) continue;
            // The wheel's own body is left out, or the ray could hit the vehicle itself. Triggers
            // are ignored, so a wheel does not stand on one.
            auto hits = Ray(top, -up, reach, layers::kAll, true, false, b);
            if (hits.empty()) continue;
            const RayHit& h = hits[0];
            // With suspension 0.3, radius 0.4 and ground 0.5 below, travel is 0.1 and compression
            // 0.2. Ground nearer than the radius gives travel 0, the spring fully pressed.
            w->travel_ = Clamp(h.distance - w->radius, 0.0f, std::max(0.0f, w->suspensionDistance));
            w->compression_ = std::max(0.0f, w->suspensionDistance) - w->travel_;
            // Positive while the spring is being pressed: from 0.15 to 0.2 in 0.02 gives 2.5. The
            // damper can outweigh the spring on rebound, and the floor at 0 below keeps the
            // suspension from pulling the body down.
            float speed = (w->compression_ - prevCompression) / dt;
            float load = std::max(0.0f, w->spring * w->compression_ + w->damper * speed);
            btVector3 at = ToBt(h.point);
            // Bullet's applyForce wants the arm from the centre of mass, not a world position.
            btVector3 rel = at - b->rb->getCenterOfMassPosition();
            b->rb->applyForce(ToBt(up * load), rel);
            w->grounded_ = true;
            w->ground_ = h.shape;
            grounded.push_back({w, b, at, ToBt(h.normal), load});
            ++perBody[b];
        }
        // Tyre friction: the force that would stop the tyre sliding this step, shared among the body's
        // grounded wheels and capped by the grip.
        for (WheelContact& c : grounded) {
            Wheel* w = c.wheel;
            btRigidBody* rb = c.body->rb;
            int shareCount = std::max(1, perBody[c.body]);
            Vec3 n = FromBt(c.normal);
            Quat steer = w->Object().Rotation() * AngleAxis(w->steerAngle, Up());
            // Forward and sideways are laid into the ground plane, so friction acts along the
            // surface. If either collapses to zero, as when the wheel points straight at the
            // ground, the tyre is skipped.
            Vec3 f = SafeNormalize(ProjectOnPlane(steer * Forward(), n));
            Vec3 s = SafeNormalize(ProjectOnPlane(steer * Right(), n));
            if (f == Vec3(0) || s == Vec3(0)) continue;
            btVector3 rel = c.point - rb->getCenterOfMassPosition();
            Vec3 v = FromBt(rb->getVelocityInLocalPoint(rel));
            float I = std::max(1e-3f, 0.5f * w->wheelMass * w->radius * w->radius);
            float r = std::max(0.01f, w->radius);
            float grip = std::max(0.0f, w->friction) * c.load;

            // How much faster the tyre's surface runs than the ground: spin 10 at radius 0.4 is 4,
            // so at a forward speed of 3 the slip is 1, and a positive slip drives the body
            // forward.
            float slip = w->spin_ * r - glm::dot(v, f);
            // Speed the body gains at this point per unit of impulse. Multiplying by the wheel
            // count makes each of four wheels correct about a quarter, so that together they do
            // not overshoot.
            float bodyF = float(rb->computeImpulseDenominator(c.point, ToBt(f))) * float(shareCount);
            float maxF = grip * std::max(0.0f, w->forwardStiffness);
            float fx;
            if (w->brakeTorque > 0 && w->spin_ == 0) {
                // A wheel the brake has stopped stays held while the brake can take the ground's pull:
                // the body alone takes the impulse, so a braked vehicle stops instead of only trading
                // its speed into the wheel's spin step after step.
                float hold = std::min(maxF, w->brakeTorque / r);
                fx = Clamp(slip / std::max(bodyF, 1e-9f) / dt, -hold, hold);
            } else {
                // The impulse slows the wheel and speeds up the body at the same time, so both
                // responses go into the divisor. The wheel's share of the change is taken out of
                // its spin two lines on, after the cap by grip.
                float impulse = slip / (r * r / I + bodyF);
                fx = Clamp(impulse / dt, -maxF, maxF);
                w->spin_ -= fx * r / I * dt;
            }

            float bodyS = float(rb->computeImpulseDenominator(c.point, ToBt(s))) * float(shareCount);
            // The impulse that would cancel the sideways speed. The cap below turns it into a skid
            // once it asks for more than the tyre's grip.
            float side = -glm::dot(v, s) / std::max(bodyS, 1e-9f);
            float maxS = grip * std::max(0.0f, w->sidewaysStiffness);
            float fy = Clamp(side / dt, -maxS, maxS);
            rb->applyForce(ToBt(f * fx + s * fy), rel);
        }
        // Wrapping keeps the angle within one turn either way, so it does not lose precision on a
        // long drive.
        for (Wheel* w : wheels)
            w->spinAngle_ = std::fmod(w->spinAngle_ + w->spin_ * dt, 2 * kPi);
    }

    // ---- characters ----

    struct SweepCollector : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* self;
        uint32_t mask;
        btVector3 dir;
        // The direction is normalised, so start and end must differ; Sweep returns before getting
        // here for moves shorter than 1e-6.
        SweepCollector(const btVector3& from, const btVector3& to, const btCollisionObject* me, uint32_t m)
            : ClosestConvexResultCallback(from, to), self(me), mask(m), dir((to - from).normalized()) {}
        bool needsCollision(btBroadphaseProxy* bp) const override {
            auto* o = static_cast<btCollisionObject*>(bp->m_clientObject);
            if (o == self) return false;
            Proxy* p = ProxyOf(o);
            return p && !p->trigger && (p->layerBits & mask);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            // The normal is needed in world space to compare it with the direction of travel.
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // Touching surfaces we are moving away from do not block.
            if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
            return ClosestConvexResultCallback::addSingleResult(r, true);
        }
    };

    struct SweepResult {
        float fraction = 1;
        Vec3 normal{0};
        bool hit = false;
    };

    // Sweeps without any rotation, so the capsule stays upright whatever the object's orientation.
    // A clear path, or a move too short to matter, gives fraction 1 and no hit.
    SweepResult Sweep(const btConvexShape* shape, const btCollisionObject* me, uint32_t mask, Vec3 from,
                      Vec3 to) {
        SweepResult out;
        if (glm::length(to - from) < 1e-6f) return out;
        btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(to));
        SweepCollector cb(a.getOrigin(), b.getOrigin(), me, mask);
        world.convexSweepTest(shape, a, b, cb, 0);
        if (cb.hasHit()) {
            out.hit = true;
            out.fraction = float(cb.m_closestHitFraction);
            out.normal = SafeNormalize(FromBt(cb.m_hitNormalWorld));
        }
        return out;
    }

    Vec3 MoveCharacter(CharacterMover& m, Vec3 delta) {
        auto it = shapes.find(&m);
        // An unregistered character does not move. A NaN or infinite delta is refused before it
        // can reach the object's position.
        if (it == shapes.end() || !std::isfinite(delta.x) || !std::isfinite(delta.y) ||
            !std::isfinite(delta.z))
            return Vec3(0);
        ShapeState& st = *it->second;
        // Size and scale are checked on every move, so a crouch that changes the height takes
        // effect in the same call.
        if (!st.proxy || st.builtHeight != m.height || st.builtRadius != m.radius ||
            st.builtCenter != m.center || !SameScale(st.scale, m.Object().LossyScale())) {
            ForgetPairs(&m);
            BuildOwnProxy(st);
            if (!st.proxy) return Vec3(0);
        }
        auto* capsule = static_cast<const btConvexShape*>(st.proxy->CollisionShape());
        const btCollisionObject* me = st.proxy->object.get();
        SceneObject& o = m.Object();
        // The sweeps work on the capsule's centre, while the object's position is its origin. The
        // offset is constant during the move, so the distance found for one applies to the other.
        Vec3 offset = o.Rotation() * (m.center * o.LossyScale());
        Vec3 start = o.Position() + offset;
        float skin = std::max(0.001f, m.skinWidth);
        // The least upward part a normal may have and still be walkable: a limit of 45 degrees
        // gives about 0.707, and a surface with less counts as a wall.
        float cosLimit = std::cos(Clamp(m.slopeLimit, 0.0f, 90.0f) * kDegToRad);
        Vec3 horizontal(delta.x, 0, delta.z);
        float rise = std::max(0.0f, delta.y);
        float fall = std::max(0.0f, -delta.y);
        bool moving = glm::length(horizontal) > 1e-6f;
        // Climbing needs both sideways motion and ground under the character after its last move,
        // so it does not climb ledges in mid-air.
        float stepUp = moving && m.grounded_ ? std::max(0.0f, m.stepOffset) : 0.0f;

        // One try at the move, climbing by `climb` first. Returns where it ends and whether it stands.
        auto attempt = [&](float climb, bool& grounded) {
            Vec3 pos = start;
            auto advance = [&](Vec3 motion, SweepResult& r) {
                float len = glm::length(motion);
                if (len < 1e-7f) return;
                r = Sweep(capsule, me, m.collisionMask, pos, pos + motion);
                // Stops short of the hit by the skin, measured as a share of the motion: a motion
                // of 1 hitting at 0.5 with skin 0.02 goes 0.48. The gap keeps the next sweep from
                // starting in contact.
                float f = r.hit ? std::max(0.0f, r.fraction - skin / len) : 1.0f;
                pos += motion * f;
            };
            // 1. Up: the jump part of the move plus room to climb a step.
            SweepResult up;
            advance(Up() * (rise + climb), up);
            // What was really gained beyond the jump. If a ceiling stops a climb of 0.3 after 0.1,
            // only 0.1 is undone later.
            float climbed = std::max(0.0f, pos.y - start.y - rise);
            // 2. Along the ground, sliding along what blocks.
            Vec3 remaining = horizontal;
            // Each round moves up to a surface and turns the rest of the motion along it. Four
            // rounds are enough for corners and keep the loop bounded when surfaces pass the
            // motion back and forth.
            for (int i = 0; i < 4 && glm::length(remaining) > 1e-6f; ++i) {
                SweepResult r;
                Vec3 before = pos;
                advance(remaining, r);
                if (!r.hit) break;
                remaining -= pos - before;
                Vec3 n = r.normal;
                bool wall = n.y < cosLimit;
                if (wall) {
                    // Too steep to walk: a wall, never a ramp.
                    n.y = 0;
                    n = SafeNormalize(n);
                    if (n == Vec3(0)) break;
                }
                // Removes the part that runs into the surface: (1, 0, 1) against a wall with
                // normal (-1, 0, 0) leaves (0, 0, 1). On a walkable slope the normal keeps its
                // upward part, so the remainder climbs the slope.
                remaining -= n * glm::dot(remaining, n);
                if (wall) remaining.y = std::min(remaining.y, 0.0f);
            }
            // 3. Down: undo the climb and fall the rest of the move.
            grounded = false;
            // Without a climb or any downward motion there is no sweep, and `grounded` stays
            // false. A caller that wants ground detected has to pass some fall in `delta`.
            float drop = climbed + fall;
            if (drop > 0) {
                SweepResult down;
                advance(-Up() * drop, down);
                grounded = down.hit && down.normal.y > 0.0f;
            }
            return pos;
        };
        bool grounded = false;
        Vec3 pos = attempt(stepUp, grounded);
        if (stepUp > 0) {
            // Climbing room can lift the capsule into a low ceiling it would have passed under.
            bool flatGrounded = false;
            Vec3 flat = attempt(0, flatGrounded);
            auto progress = [&](Vec3 p) { return glm::length(Vec3(p.x - start.x, 0, p.z - start.z)); };
            // The margin favours the climbing attempt when both get equally far, and keeps
            // rounding from deciding.
            if (progress(flat) > progress(pos) + 1e-4f) {
                pos = flat;
                grounded = flatGrounded;
            }
        }
        m.grounded_ = grounded;
        Vec3 moved = pos - start;
        o.SetPosition(o.Position() + moved);
        // The move was made here and the Bullet object is updated on the next lines, so Sync need
        // not handle it again.
        st.version = ChainVersion(&o, nullptr);
        st.proxy->object->setWorldTransform(OwnProxyPose(st));
        world.updateSingleAabb(st.proxy->object.get());
        float dt = runtime ? runtime->time.deltaTime : 0.0f;
        // Taken from the distance really covered, not from what was asked: a character pushing
        // straight at a wall ends near zero.
        m.velocity_ = dt > 0 ? moved / dt : Vec3(0);
        return moved;
    }
};

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::Gravity() const {
    return FromBt(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(Vec3 g) {
    impl_->world.setGravity(ToBt(g));
    for (BodyState* b : impl_->bodyList)
        if (b->rb) {
            // A body that opted out of gravity is kept at zero, whatever the world's value.
            if (!b->body->useGravity) b->rb->setGravity(btVector3(0, 0, 0));
            b->rb->activate(true);
        }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        log::Warning("SetLayerCollision: layers are 0 to 31, got " + std::to_string(a) + " and " +
                     std::to_string(b));
        return;
    }
    // Writes both halves: switching off 3 against 5 clears bit 5 of row 3 and bit 3 of row 5.
    // PairFilter and LayersCollide look at one half only and rely on the two agreeing.
    auto set = [&](int x, int y) {
        if (collide)
            impl_->matrix[x] |= 1u << y;
        else
            impl_->matrix[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    impl_->filtersDirty = true;
    impl_->structureDirty = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    // A layer out of range collides with nothing, and DispatchContacts therefore reports no events
    // for a shape on such a layer.
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (impl_->matrix[a] >> b) & 1u;
}

std::optional<RayHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                            uint32_t layerMask, bool ignoreTriggers) const {
    // Brings in moves, new shapes and rebuilds since the last step, so a ray cast right after game
    // code moved something sees it in its new place. No time passes.
    impl_->Sync(0);
    auto hits = impl_->Ray(origin, direction, maxDistance, layerMask, ignoreTriggers, false);
    if (hits.empty()) return std::nullopt;
    return hits[0];
}

std::optional<RayHit> PhysicsWorld::Linecast(Vec3 from, Vec3 to, uint32_t layerMask,
                                             bool ignoreTriggers) const {
    float len = glm::length(to - from);
    // Two points this close give no usable direction. Raycast normalises the difference, so it is
    // passed as it is, with the length separate.
    if (len < 1e-6f) return std::nullopt;
    return Raycast(from, to - from, len, layerMask, ignoreTriggers);
}

std::vector<RayHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                             uint32_t layerMask, bool ignoreTriggers) const {
    impl_->Sync(0);
    return impl_->Ray(origin, direction, maxDistance, layerMask, ignoreTriggers, true);
}

std::vector<Shape*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask) const {
    impl_->Sync(0);
    return impl_->Overlap(center, radius, layerMask, false);
}

bool PhysicsWorld::CheckSphere(Vec3 center, float radius, uint32_t layerMask, bool ignoreTriggers) const {
    impl_->Sync(0);
    return !impl_->Overlap(center, radius, layerMask, ignoreTriggers).empty();
}

void PhysicsWorld::GatherStaticTriangles(std::vector<engine::Vec3>& vertices, std::vector<int>& indices,
                                         uint32_t layerMask) const {
    impl_->Sync(0);
    // Walk the shapes in a fixed order so bakes repeat exactly.
    std::vector<ShapeState*> list;
    // Keeps solid scenery only: no triggers, no characters, and nothing owned by a body, since
    // that can move after the bake.
    for (ShapeState* st : impl_->shapeList)
        if (Shape* shape = st->shape; !st->owner && !shape->isTrigger &&
                                      !dynamic_cast<CharacterMover*>(shape) &&
                                      (LayerBit(shape->Object()) & layerMask))
            list.push_back(st);
    std::sort(list.begin(), list.end(), [](ShapeState* a, ShapeState* b) {
        std::string pa = a->shape->Object().Path(), pb = b->shape->Object().Path();
        return pa != pb ? pa < pb : a->shape->Type().name < b->shape->Type().name;
    });
    for (ShapeState* st : list)
        AppendTriangles(*st->shape, ShapePose(*st->shape), st->shape->Object().LossyScale(), vertices,
                        indices);
}

void PhysicsWorld::SyncNow() {
    impl_->Sync(0);
}

size_t PhysicsWorld::BodyCount() const {
    return impl_->bodies.size();
}

size_t PhysicsWorld::ShapeCount() const {
    return impl_->shapes.size();
}

void PhysicsWorld::OnSceneLoaded(Scene& scene) {
    if (!impl_->runtime) impl_->runtime = &scene.GetRuntime();
    // Components enabled before the world existed register now.
    scene.ForEachLive([this](Component& c) {
        // The tests are independent and not exclusive, and each Register ignores a component it
        // already knows, so loading a further scene does not add anything twice.
        if (auto* s = dynamic_cast<Shape*>(&c)) Register(*s);
        if (auto* b = dynamic_cast<RigidBody*>(&c)) Register(*b);
        if (auto* w = dynamic_cast<Wheel*>(&c)) Register(*w);
    });
}

void PhysicsWorld::Step(float dt) {
    // Turns away zero, negative and NaN steps, which would otherwise reach the divisions by `dt`
    // in StepWheels.
    if (!(dt > 0)) return;
    impl_->Step(dt);
    impl_->steppedTime += dt;
}

void PhysicsWorld::AfterFrameHooks() {
    Impl& m = *impl_;
    if (!m.runtime) return;
    const TimeState& t = m.runtime->time;
    float fixed = std::max(1e-4f, t.fixedDeltaTime);
    // Time the frame lies past the last step: clock 1.05, stepped 1.04 and a step of 0.02 leave
    // 0.01, so alpha is 0.5 and the body is drawn halfway between its last two poses.
    double remainder = t.time - m.steppedTime;
    if (remainder >= fixed) {
        // The runtime dropped a backlog of steps; so do we.
        m.steppedTime = t.time;
        remainder = 0;
    }
    float alpha = Clamp(float(remainder / fixed), 0.0f, 1.0f);
    for (BodyState* b : m.bodyList) {
        RigidBody* body = b->body;
        if (!b->rb || !body->interpolate) continue;
        SceneObject& obj = body->Object();
        bool still = b->prevPos == b->curPos && b->prevRot == b->curRot;
        if (ChainVersion(&obj, nullptr) != b->version) continue;  // moved by game code since the step
        if (still) {
            // At rest the body and its parts are drawn where they are. Written out, since a pose put back
            // unchanged no longer clears what was drawn in between.
            if (b->renderPoseSet) {
                obj.SetRenderPose(std::nullopt);
                obj.SetSubtreeRenderCorrection(std::nullopt);
                b->renderPoseSet = false;
            }
            continue;
        }
        Vec3 p = glm::mix(b->prevPos, b->curPos, alpha);
        Quat q = Slerp(b->prevRot, b->curRot, alpha);
        // The drawn matrix includes the scale, so multiplying it by the inverse of the real world
        // matrix gives the pure correction. Applied to a child's world matrix, that moves it
        // exactly as its parent was moved.
        Mat4 drawn = glm::translate(Mat4(1), p) * glm::mat4_cast(q) * glm::scale(Mat4(1), obj.LossyScale());
        obj.SetRenderPose(drawn);
        // Children draw relative to the interpolated parent, or they would shake against it. Their
        // drawn poses are worked out when drawn, so a frame nobody draws (headless) costs one matrix here
        // instead of one per part.
        obj.SetSubtreeRenderCorrection(drawn * glm::inverse(obj.WorldMatrix()));
        b->renderPoseSet = true;
    }
}

void PhysicsWorld::Register(Shape& shape) {
    if (!impl_->runtime) impl_->runtime = &shape.GetRuntime();
    if (impl_->shapes.count(&shape)) return;
    auto st = std::make_unique<ShapeState>();
    st->shape = &shape;
    // The list takes the raw pointer before the map takes ownership; the state stays at the same
    // heap address. Nothing is built in Bullet until the next Sync.
    impl_->shapeList.push_back(st.get());
    impl_->shapes.emplace(&shape, std::move(st));
    shape.world_ = this;
    impl_->structureDirty = true;
}

void PhysicsWorld::Unregister(Shape& shape) {
    auto it = impl_->shapes.find(&shape);
    if (it == impl_->shapes.end()) return;
    ShapeState& st = *it->second;
    if (st.owner) {
        st.owner->rebuild = true;
        auto& f = st.owner->followers;
        f.erase(std::remove(f.begin(), f.end(), &st), f.end());
        auto& s = st.owner->solids;
        if (std::find(s.begin(), s.end(), &st) != s.end()) {
            // The compound still points at this shape's Bullet shape: take the body out until rebuilt.
            s.erase(std::remove(s.begin(), s.end(), &st), s.end());
            BodyState& b = *st.owner;
            if (b.rb) {
                // The body's Bullet object is about to go, so its velocity is saved in the
                // component, where RebuildBody picks it up.
                b.body->velocity_ = FromBt(b.rb->getLinearVelocity());
                b.body->angularVelocity_ = FromBt(b.rb->getAngularVelocity());
            }
            // The indices refer to the compound being destroyed. At -1 Sync leaves the remaining
            // parts alone until RebuildBody numbers them again.
            for (ShapeState* other : b.solids)
                other->childIndex = -1;
            impl_->DestroyProxy(b.proxy);
            b.rb = nullptr;
            b.body->state_ = nullptr;
        }
    }
    impl_->DestroyProxy(st.proxy);
    impl_->ForgetPairs(&shape);
    auto& list = impl_->shapeList;
    // The list entry goes first, since erasing from the map frees the state that `st` refers to.
    list.erase(std::remove(list.begin(), list.end(), &st), list.end());
    impl_->shapes.erase(it);
    shape.world_ = nullptr;
    impl_->structureDirty = true;
}

void PhysicsWorld::Register(RigidBody& body) {
    if (!impl_->runtime) impl_->runtime = &body.GetRuntime();
    if (impl_->bodies.count(&body)) return;
    auto st = std::make_unique<BodyState>();
    st->body = &body;
    impl_->bodyList.push_back(st.get());
    impl_->bodies.emplace(&body, std::move(st));
    body.world_ = this;
    body.Object().SetRenderAnchor(true);
    // Shapes on or below this object change owner in the next RebuildStructure, which is what
    // moves them from scenery into the body.
    impl_->structureDirty = true;
}

void PhysicsWorld::Unregister(RigidBody& body) {
    auto it = impl_->bodies.find(&body);
    if (it == impl_->bodies.end()) return;
    BodyState& b = *it->second;
    if (b.rb) {
        body.velocity_ = FromBt(b.rb->getLinearVelocity());
        body.angularVelocity_ = FromBt(b.rb->getAngularVelocity());
    }
    // These shapes lose their owner before it is freed, and their own objects go now because those
    // proxies point at it. The rebuild flag brings them back at the next Sync, as scenery or as
    // parts of a body further up.
    for (auto& [shape, st] : impl_->shapes)
        if (st->owner == &b) {
            impl_->DestroyProxy(st->proxy);
            impl_->ForgetPairs(shape);
            st->owner = nullptr;
            st->rebuild = true;
            st->childIndex = -1;
        }
    // Taken out of the Bullet world before the map entry, and the body state with it, is erased.
    impl_->DestroyProxy(b.proxy);
    auto& list = impl_->bodyList;
    list.erase(std::remove(list.begin(), list.end(), &b), list.end());
    impl_->bodies.erase(it);
    body.world_ = nullptr;
    body.state_ = nullptr;

    impl_->structureDirty = true;
}

void PhysicsWorld::Register(Wheel& wheel) {
    // A wheel listed twice would be stepped twice and push with double force. Wheels have no
    // Bullet object, so registering one needs no rebuild.
    if (std::find(impl_->wheels.begin(), impl_->wheels.end(), &wheel) != impl_->wheels.end()) return;
    impl_->wheels.push_back(&wheel);
    wheel.world_ = this;
}

void PhysicsWorld::Unregister(Wheel& wheel) {
    auto& w = impl_->wheels;
    w.erase(std::remove(w.begin(), w.end(), &wheel), w.end());
    wheel.world_ = nullptr;
}

// Only raises flags; the rebuild waits for the next Sync, so several property changes in a row
// cost one. An unregistered component is ignored, since it has no state to rebuild.
void PhysicsWorld::MarkDirty(Shape& shape) {
    auto it = impl_->shapes.find(&shape);
    if (it == impl_->shapes.end()) return;
    it->second->rebuild = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::MarkDirty(RigidBody& body) {
    auto it = impl_->bodies.find(&body);
    if (it == impl_->bodies.end()) return;
    it->second->rebuild = true;
    impl_->structureDirty = true;
}

Vec3 PhysicsWorld::MoveCharacter(CharacterMover& mover, Vec3 delta) {
    // The sweeps must see scenery and bodies where game code has put them by now.
    impl_->Sync(0);
    return impl_->MoveCharacter(mover, delta);
}

}  // namespace engine
