/*
 * Ties a shape's lifetime to its registration with the physics world and finds the body that
 * carries it.
 */
#include "engine/physics/Shape.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

Shape::~Shape() {
    if (world_) world_->Unregister(*this);
}

// The search starts at the shape's own object and passes over inactive bodies, so a shape under a
// disabled body goes to the next active one above.
RigidBody* Shape::Body() const {
    for (const SceneObject* o = &Object(); o; o = o->Parent())
        for (RigidBody* rb : o->GetAll<RigidBody>())
            if (rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}

void Shape::Refresh() {
    if (world_) world_->MarkDirty(*this);
}

void Shape::OnEnabled() {
    if (auto* w = GetRuntime().GetSystem<PhysicsWorld>()) w->Register(*this);
}

void Shape::OnDisabled() {
    if (world_) world_->Unregister(*this);
}

void Shape::OnDestroyed() {
    if (world_) world_->Unregister(*this);
}

}  // namespace engine
