// One row of the debrief panel: how many of a target type were destroyed and what they paid.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/TextLabel.h"

namespace game {

class VehicleBriefElement : public engine::Component {
public:
    engine::Handle<engine::ui::TextLabel> timesX;
    engine::Handle<engine::ui::TextLabel> moneyEarned;

    // Shows "X" and the count, and the money, in decimal.
    void Fill(int count, int money);

    static void Describe(engine::Describer<VehicleBriefElement>& d);
};

}  // namespace game
