// Base of every collision shape component. A shape belongs to the nearest rigid body on its object or
// its parents; a shape with no body above it is static. Enabling and disabling the component adds and
// removes it from the world.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
class RigidBody;

class Shape : public Component {
public:
    ~Shape() override;

    Vec3 center{0};          // offset of the shape in its object's local frame (scaled with the object)
    bool isTrigger = false;  // reports enter/leave instead of colliding

    // The body this shape moves with, or null for a static shape.
    RigidBody* Body() const;
    // Call after changing a size field at run time so the world rebuilds the shape.
    void Refresh();

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    // The fields every shape type lists in its own Describe table.
    template <class T>
    static void DescribeShape(Describer<T>& d) {
        d.Field("center", &T::center).Field("isTrigger", &T::isTrigger);
        d.Method("Refresh", &T::Refresh);
    }

protected:
    PhysicsWorld* World() const { return world_; }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;  // set while registered
};

}  // namespace engine
