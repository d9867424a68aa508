// Bullet-side state of the physics world. Only .cpp files of engine/physics include this.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Shape;
class RigidBody;
}  // namespace engine

namespace engine::physics::detail {

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z()));
}
inline btTransform ToBt(Vec3 p, Quat q) {
    return btTransform(ToBt(q), ToBt(p));
}

// One shape turned into Bullet terms. `inner` places the Bullet shape in the shape component's frame
// (height fields are centred on their bounds, capsules may lie along x or z).
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;  // triangle data a mesh shape points into
    std::vector<float> heights;            // height data a terrain shape points into
    btTransform inner = btTransform::getIdentity();
    bool concave = false;
};

// Builds the Bullet shape for a shape component at a world scale; an empty result for a shape that
// describes no volume (a mesh without triangles, a hull of too few points).
BuiltShape BuildShape(const Shape& shape, Vec3 scale);
// Appends the world-space triangles of a shape placed at `shapeWorld` (its frame, center included).
void AppendTriangles(const Shape& shape, const btTransform& shapeWorld, Vec3 scale,
                     std::vector<Vec3>& vertices, std::vector<int>& indices);

struct BodyState;

// One Bullet collision object and what it stands for.
struct Proxy {
    std::vector<BuiltShape> parts;  // one, or the children of `compound`
    std::unique_ptr<btCompoundShape> compound;
    std::vector<Shape*> shapes;  // compound child index -> shape; one entry otherwise
    BodyState* body = nullptr;   // the body it moves with; null when static
    bool trigger = false;
    bool mover = false;                         // a character capsule, moved by game code
    uint32_t layerBits = 0;                     // the layers of its shapes
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for a body's own proxy

    btCollisionShape* CollisionShape() const {
        return compound ? compound.get() : (parts.empty() ? nullptr : parts[0].shape.get());
    }
    Shape* ShapeAt(int index) const {
        if (!compound) return shapes.empty() ? nullptr : shapes[0];
        return index >= 0 && index < int(shapes.size()) ? shapes[size_t(index)] : nullptr;
    }
};

inline Proxy* ProxyOf(const btCollisionObject* o) {
    return o ? static_cast<Proxy*>(o->getUserPointer()) : nullptr;
}

struct ShapeState {
    Shape* shape = nullptr;
    BodyState* owner = nullptr;
    std::unique_ptr<Proxy> proxy;  // own object: static shapes, triggers, concave shapes, characters
    btTransform local = btTransform::getIdentity();  // shape frame in the owner object's frame
    btTransform inner = btTransform::getIdentity();
    uint64_t version = ~0ull;  // transform versions from the shape's object up to the owner
    Vec3 scale{1};
    bool rebuild = true;
    int childIndex = -1;  // index in the owner's compound, or -1
    // Character capsules: the sizes the proxy was built with.
    float builtHeight = -1, builtRadius = -1;
    Vec3 builtCenter{0};
};

struct BodyState {
    RigidBody* body = nullptr;
    std::unique_ptr<Proxy> proxy;
    btRigidBody* rb = nullptr;
    std::vector<ShapeState*> solids;               // children of the body's compound, in order
    std::vector<ShapeState*> followers;            // shapes with their own object that move with the body
    btTransform com = btTransform::getIdentity();  // centre-of-mass frame in the object frame
    uint64_t version = ~0ull;
    bool rebuild = true;
    bool kinematic = false;
    // The last two poses of the object, for drawing in between.
    Vec3 prevPos{0}, curPos{0};
    Quat prevRot = Identity(), curRot = Identity();
    bool renderPoseSet = false;  // the object (and its parts) drawn between the last two poses
    bool boundsStale = false;    // compound children moved; the compound's bounds wait for the rest
    Vec3 lockedPos{0};
    // Velocities before the last step's solver, for the relative velocity of new contacts.
    Vec3 preVelocity{0}, preAngularVelocity{0}, preCenter{0};
    Vec3 earlierVelocity{0}, earlierAngularVelocity{0}, earlierCenter{0};  // the step before
};

}  // namespace engine::physics::detail
