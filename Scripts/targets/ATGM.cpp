#include "Scripts/targets/ATGM.h"

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

void ATGM::OnCreated() {
    rb = engine::HandleTo(Object().Get<engine::RigidBody>());
}

void ATGM::OnPhysicsStep() {
    engine::SceneObject* goal = target.Get();
    if (!goal) return;
    float dt = Time().deltaTime;
    engine::SceneObject& self = Object();
    engine::Vec3 dir = engine::SafeNormalize(goal->Position() - self.Position());
    if (dir == engine::Vec3(0)) return;
    // The bias is a small pitch about the missile's own x axis on top of the straight line.
    engine::Quat desired = engine::LookRotation(dir) * engine::AngleAxis(upwardAngle * dt, engine::Right());
    engine::Quat r = engine::RotateTowards(self.Rotation(), desired, turnSpeed * dt);
    r = r * engine::AngleAxis(rollSpeed * dt, engine::Forward());
    self.SetRotation(r);
    if (engine::RigidBody* body = rb.Get()) body->SetVelocity(r * engine::Forward() * forwardSpeed);
}

}  // namespace game
