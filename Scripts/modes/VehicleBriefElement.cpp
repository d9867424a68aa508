/*
 * Writes a count and a sum of money into the two labels of a debrief row.
 */
#include "Scripts/modes/VehicleBriefElement.h"

#include "engine/core/Format.h"
#include "engine/scene/SceneObject.h"

namespace game {

void VehicleBriefElement::Fill(int count, int money) {
    // A count of 3 reads "X3". Each label is checked separately, so one left unbound does not stop
    // the other.
    if (auto* t = timesX.Get()) t->SetText("X" + engine::FormatInt(count));
    if (auto* m = moneyEarned.Get()) m->SetText(engine::FormatInt(money));
}

void VehicleBriefElement::Describe(engine::Describer<VehicleBriefElement>& d) {
    d.Field("timesX", &VehicleBriefElement::timesX).Field("moneyEarned", &VehicleBriefElement::moneyEarned);
}

}  // namespace game
