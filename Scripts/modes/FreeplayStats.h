// The debrief panel: kills and money per target type, the total paid, and one row per type that is shown
// only when that type has kills. It serves the debrief of every mode, free play or not.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/TextLabel.h"

namespace game {

class FreeplayStats : public engine::Component {
public:
    // Kills per target type (same names as the DataCarrier's).
    int mtlb = 0, mtlb6mb = 0, btr80 = 0, btr82 = 0, bmp2 = 0, t72 = 0, tutel = 0, infantry = 0, sniper = 0,
        tigr = 0, murom = 0, command = 0, humvee = 0, vab = 0, m113 = 0, abrams = 0;
    // Money per target type.
    int mtlbEarned = 0, mtlb6mbEarned = 0, btr80Earned = 0, btr82Earned = 0, bmp2Earned = 0, t72Earned = 0,
        tutelEarned = 0, infantryEarned = 0, sniperEarned = 0, tigrEarned = 0, muromEarned = 0,
        commandEarned = 0, humveeEarned = 0, vabEarned = 0, m113Earned = 0, abramsEarned = 0;
    engine::Handle<engine::ui::TextLabel> totalMoney;
    // One row per type, each carrying a VehicleBriefElement; hidden in the panel until it has kills.
    engine::Handle<engine::SceneObject> mtlbElement, mtlb6mbElement, btr80Element, btr82Element, bmp2Element,
        t72Element, tutelElement, infantryElement, sniperElement, tigrElement, muromElement, commandElement,
        humveeElement, vabElement, m113Element, abramsElement;

    // Shows the row of every type with kills, filled with its count and money; other rows stay as they are.
    void DisplayValues();

    static void Describe(engine::Describer<FreeplayStats>& d);
};

}  // namespace game
