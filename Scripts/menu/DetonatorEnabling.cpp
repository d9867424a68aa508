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
    const int model = selected - 2;
    if (model >= 0 && model < static_cast<int>(detonator.size()))
        if (auto* o = detonator[model].Get()) o->SetActive(true);
}

void DetonatorEnabling::Describe(engine::Describer<DetonatorEnabling>& d) {
    d.Field("detonator", &DetonatorEnabling::detonator);
}

}  // namespace game
