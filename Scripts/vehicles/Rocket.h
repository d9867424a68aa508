// The helicopter's rocket: on its first contact with anything it leaves an explosion effect and is gone.
// It deals no damage and runs no blast passes.
#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace game {

class Rocket : public engine::Component {
public:
    bool isExploded = false;
    std::string explosion;  // effect template

    void OnContactBegin(const engine::Contact& contact) override;

    static void Describe(engine::Describer<Rocket>& d) {
        d.Field("isExploded", &Rocket::isExploded).Field("explosion", &Rocket::explosion);
    }

private:
    bool gone_ = false;  // one explosion even when several contacts begin in the step
};

}  // namespace game
