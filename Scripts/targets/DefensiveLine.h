// A trigger volume that ends the mission when an enemy vehicle reaches it.
#pragma once

#include "Scripts/modes/MissionScript.h"
#include "engine/scene/Component.h"

namespace game {

class DefensiveLine : public engine::Component {
public:
    engine::Handle<MissionScript> missionScript;

    void OnEnterTrigger(engine::Shape& other) override;

    static void Describe(engine::Describer<DefensiveLine>& d) {
        d.Field("missionScript", &DefensiveLine::missionScript);
    }
};

}  // namespace game
