#include "Scripts/targets/FireUpwards.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

void FireUpwards::OnCreated() {
    StartRoutine(BurnOut());
}

void FireUpwards::OnFrame() {
    if (isCupola) Object().SetLocalRotation(engine::Identity());
    if (engine::SceneObject* s = smoke.Get()) s->SetRotation(engine::Identity());
}

engine::Routine FireUpwards::BurnOut() {
    co_await engine::Seconds(burnTime);
    if (engine::SceneObject* s = smoke.Get(); s && !isCupola) {
        s->SetParent(nullptr);
        s->SetRotation(engine::Identity());
        s->SetLocalScale(engine::Vec3(detachedScale));
    }
    GetScene().Destroy(&Object(), burnTime);
}

}  // namespace game
