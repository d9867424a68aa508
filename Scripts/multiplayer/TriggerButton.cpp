/*
 * Passes presses and releases of the on-screen button to the bound soldier; held_ changes even
 * when that handle is empty, so the tint still follows the finger.
 */
#include "Scripts/multiplayer/TriggerButton.h"

#include "Scripts/multiplayer/SoldierMP.h"
#include "engine/scene/SceneObject.h"  // the handle codec's Read, which the field table instantiates

namespace game {

void TriggerButton::Describe(engine::Describer<TriggerButton>& d) {
    d.Field("soldier", &TriggerButton::soldier);
}

void TriggerButton::OnPointerDown(const engine::ui::PointerEvent&) {
    held_ = true;
    if (SoldierMP* s = soldier.Get()) s->TriggerPressed();
}

void TriggerButton::OnPointerUp(const engine::ui::PointerEvent&, bool) {
    held_ = false;
    if (SoldierMP* s = soldier.Get()) s->TriggerReleased();
}

}  // namespace game
