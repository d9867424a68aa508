/*
 * Reads the stored detonator choice once, on the first frame, and swaps the drone's model to
 * match.
 */
#include "Scripts/menu/DetonatorEnabling.h"

#include "Scripts/menu/ProgressStore.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

void DetonatorEnabling::OnFirstFrame() {
    ProgressStore store = ProgressStore::Of(GetRuntime());
    if (!store.Has(keys::DetonatorSelected)) return;
    const int selected = store.GetInt(keys::DetonatorSelected);
    if (selected == 1) return;
    // With two extra models, choice 3 gives index 1, the last one; choice 4 gives 2, which is out
    // of range and keeps the default.
    const int model = selected - 2;
    if (model < 0 || model >= static_cast<int>(detonator.size())) return;
    engine::SceneObject* chosen = detonator[model].Get();
    // Tested before the default is hidden, so a missing model cannot leave the drone without a
    // detonator.
    if (!chosen) return;
    chosen->SetActive(true);
    // One detonator on the warhead: the chosen one takes the default's place.
    if (auto* standard = defaultDetonator.Get()) standard->SetActive(false);
}

void DetonatorEnabling::Describe(engine::Describer<DetonatorEnabling>& d) {
    d.Field("detonator", &DetonatorEnabling::detonator)
        .Field("defaultDetonator", &DetonatorEnabling::defaultDetonator);
}

}  // namespace game
