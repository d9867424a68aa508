#include "Scripts/multiplayer/RocketMP.h"

#include "Scripts/multiplayer/Drone_MP.h"
#include "Scripts/multiplayer/SweptHit.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

void RocketMP::Describe(engine::Describer<RocketMP>& d) {
    d.Field("droneMP", &RocketMP::droneMP)
        .Field("index", &RocketMP::index)
        .Field("hasExploded", &RocketMP::hasExploded);
}

void RocketMP::ReleasedBy(NetworkedDrone& drone) {
    if (auto* handler = dynamic_cast<Drone_MP*>(&drone)) droneMP = engine::HandleTo(handler);
}

void RocketMP::OnPhysicsStep() {
    // A rocket covers metres a step: the path since the last step is checked, so it cannot fly through
    // the ground or a wall between two steps.
    if (hasExploded) return;
    const bool tracked = tracking_;
    const engine::Vec3 from = lastPosition_;
    tracking_ = true;
    lastPosition_ = Object().Position();
    if (!tracked) return;
    if (auto hit = SweptHit(GetRuntime(), Object(), from, lastPosition_)) {
        Object().SetPosition(*hit);
        Explode();
    }
}

void RocketMP::OnContactBegin(const engine::Contact&) {
    Explode();
}

void RocketMP::Explode() {
    if (hasExploded) return;
    hasExploded = true;
    Drone_MP* drone = droneMP.Get();
    if (drone && drone->IsMine()) drone->ExplodeOnPosition(Object().Position(), index);
    GetScene().Destroy(&Object());
}

}  // namespace game
