// The rigid-body world of the loaded scene, as an engine system. Each physics step it takes the poses
// game code wrote, simulates one fixed step, writes the poses back, applies drag, and then runs the
// contact and trigger callbacks on the main thread. It also answers ray, line and sphere queries.
//
// World space throughout; distances in metres.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/RayHit.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

class Shape;
class RigidBody;
class Wheel;
class CharacterMover;

class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    Vec3 Gravity() const;
    void SetGravity(Vec3 g);

    // The collision matrix: whether shapes on layers a and b collide and report contacts. All pairs
    // collide until told otherwise.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // Queries see the world as the last step left it, plus poses written since.
    std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f,
                                  uint32_t layerMask = layers::kAll, bool ignoreTriggers = true) const;
    std::optional<RayHit> Linecast(Vec3 from, Vec3 to, uint32_t layerMask = layers::kAll,
                                   bool ignoreTriggers = true) const;
    // Every shape the ray passes through, nearest first (one hit per shape).
    std::vector<RayHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = 1e6f,
                                   uint32_t layerMask = layers::kAll, bool ignoreTriggers = true) const;
    // Shapes whose volume intersects the sphere (triggers included).
    std::vector<Shape*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = layers::kAll) const;
    bool CheckSphere(Vec3 center, float radius, uint32_t layerMask = layers::kAll,
                     bool ignoreTriggers = true) const;

    // Triangles of every enabled static non-trigger shape on the masked layers, in world space, for
    // navigation baking. Each triangle (a, b, c) has cross(b - a, c - a) pointing out of the solid, so
    // the top faces of floors have a normal with positive y (what Recast's walkable test expects).
    void GatherStaticTriangles(std::vector<engine::Vec3>& vertices, std::vector<int>& indices,
                               uint32_t layerMask = engine::layers::kAll) const;

    // Applies any pending additions, removals and moves now instead of at the next step.
    void SyncNow();
    size_t BodyCount() const;
    size_t ShapeCount() const;

    // ---- System ----
    void OnSceneLoaded(Scene& scene) override;
    void Step(float dt) override;
    void AfterFrameHooks() override;

    // ---- used by the physics components ----
    void Register(Shape& shape);
    void Unregister(Shape& shape);
    void Register(RigidBody& body);
    void Unregister(RigidBody& body);
    void Register(Wheel& wheel);
    void Unregister(Wheel& wheel);
    void MarkDirty(Shape& shape);
    void MarkDirty(RigidBody& body);
    Vec3 MoveCharacter(CharacterMover& mover, Vec3 delta);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
