// Keeps a fire's smoke rising straight up while the part it sits on tumbles, and burns the fire out:
// after 20 s the smoke is left behind on its own, and 20 s later the fire's object goes.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class FireUpwards : public engine::Component {
public:
    engine::Handle<engine::SceneObject> smoke;
    bool isCupola = false;
    float burnTime = 20;  // seconds before the smoke is left behind
    float detachedScale = 0.13f;

    void OnCreated() override;
    void OnFrame() override;

    static void Describe(engine::Describer<FireUpwards>& d) {
        d.Field("smoke", &FireUpwards::smoke).Field("isCupola", &FireUpwards::isCupola);
    }

private:
    engine::Routine BurnOut();
};

}  // namespace game
