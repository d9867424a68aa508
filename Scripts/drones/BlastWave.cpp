#include "Scripts/drones/BlastWave.h"

#include "Scripts/drones/Jammer.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

void BlastWave::OnCreated() {
    auto* world = GetRuntime().GetSystem<engine::PhysicsWorld>();
    if (!world || !(radius > 0)) return;
    for (engine::Shape* shape : world->OverlapSphere(Object().Position(), radius)) {
        // A station's shapes may sit on its parts (the mast), and the station itself inside a map group.
        for (engine::SceneObject* o = &shape->Object(); o; o = o->Parent()) {
            if (auto* jammer = o->Get<Jammer>()) {
                if (!jammer->isDead) jammer->Die();
                break;
            }
        }
    }
}

void BlastWave::Describe(engine::Describer<BlastWave>& d) {
    d.Field("radius", &BlastWave::radius);
}

}  // namespace game
