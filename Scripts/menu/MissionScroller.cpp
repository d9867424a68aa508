/*
 * Switches between two rows of scene objects by hiding one and showing the other, with
 * indexKamikaze remembering which row is up.
 */
#include "Scripts/menu/MissionScroller.h"

#include "engine/scene/SceneObject.h"

namespace game {

namespace {

void ShowRow(const std::vector<engine::Handle<engine::SceneObject>>& row, bool on) {
    for (const auto& o : row)
        if (auto* obj = o.Get()) obj->SetActive(on);
}

}  // namespace

void MissionScroller::MoveDown() {
    // Acts only from row 0, so a repeated press at the end changes nothing. MoveUp mirrors this
    // from row 1, and the index is updated last to match the visible row.
    if (indexKamikaze != 0) return;
    ShowRow(firstRowKamikaze, false);
    ShowRow(secondRowKamikaze, true);
    indexKamikaze = 1;
}

void MissionScroller::MoveUp() {
    if (indexKamikaze != 1) return;
    ShowRow(firstRowKamikaze, true);
    ShowRow(secondRowKamikaze, false);
    indexKamikaze = 0;
}

void MissionScroller::Describe(engine::Describer<MissionScroller>& d) {
    d.Field("firstRowKamikaze", &MissionScroller::firstRowKamikaze)
        .Field("secondRowKamikaze", &MissionScroller::secondRowKamikaze)
        .Field("indexKamikaze", &MissionScroller::indexKamikaze);
    d.Method("MoveDown", &MissionScroller::MoveDown).Method("MoveUp", &MissionScroller::MoveUp);
}

}  // namespace game
