#include "Scripts/targets/FireUpwards.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {
// Emitters shoot along their +z, so smoke rises straight up with +z turned to the sky.
engine::Quat Upright() {
    return engine::QuatFromEuler({-90, 0, 0});
}
}  // namespace

void FireUpwards::OnCreated() {
    StartRoutine(BurnOut());
}

void FireUpwards::OnFrame() {
    if (isCupola) Object().SetLocalRotation(engine::Identity());
    if (engine::SceneObject* s = smoke.Get()) s->SetRotation(Upright());
}

engine::Routine FireUpwards::BurnOut() {
    co_await engine::Seconds(burnTime);
    if (engine::SceneObject* s = smoke.Get(); s && !isCupola) {
        s->SetParent(nullptr);
        s->SetRotation(Upright());
        s->SetLocalScale(engine::Vec3(detachedScale));
    }
    GetScene().Destroy(&Object(), burnTime);
}

}  // namespace game
