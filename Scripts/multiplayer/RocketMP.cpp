#include "Scripts/multiplayer/RocketMP.h"

#include "Scripts/multiplayer/Drone_MP.h"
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

void RocketMP::OnContactBegin(const engine::Contact&) {
    if (hasExploded) return;
    hasExploded = true;
    Drone_MP* drone = droneMP.Get();
    if (drone && drone->IsMine()) drone->ExplodeOnPosition(Object().Position(), index);
    GetScene().Destroy(&Object());
}

}  // namespace game
