// Pages the kamikaze mission buttons between two rows.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace game {

class MissionScroller : public engine::Component {
public:
    std::vector<engine::Handle<engine::SceneObject>> firstRowKamikaze, secondRowKamikaze;
    int indexKamikaze = 0;  // 0 first row, 1 second row

    void MoveDown();
    void MoveUp();

    static void Describe(engine::Describer<MissionScroller>& d);
};

}  // namespace game
