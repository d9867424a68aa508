/*
 * Steps one hook's munition choice through the unlocked entries, shows the matching picture and
 * label, and stores the index in the mission drone's loadout. Both scroll methods search with
 * Unlocked and finish in SetWarhead, which does the display and the write. The mission handle
 * supplies the lock flags as well as the drone, so without it the picture can still change but
 * nothing is stored.
 */
#include "Scripts/drones/BomberArmamentIndividual.h"

#include "Scripts/drones/DropperDrone.h"
#include "Scripts/modes/DropperMissionScript.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/TextLabel.h"

namespace game {

namespace {
// Indexed by munition number, in the same order as the pictures array in SetWarhead; change the
// two together.
constexpr const char* kNames[] = {"VOG-25", "RGD-5", "RKG-3", "60mm"};
}

void BomberArmamentIndividual::Describe(engine::Describer<BomberArmamentIndividual>& d) {
    d.Field("name", &BomberArmamentIndividual::name)
        .Field("dropperMissionScript", &BomberArmamentIndividual::dropperMissionScript)
        .Field("image_VOG25", &BomberArmamentIndividual::image_VOG25)
        .Field("image_RGD5", &BomberArmamentIndividual::image_RGD5)
        .Field("image_RKG3", &BomberArmamentIndividual::image_RKG3)
        .Field("image_SixtyMM", &BomberArmamentIndividual::image_SixtyMM)
        .Field("allImages", &BomberArmamentIndividual::allImages)
        .Field("warheadIndex", &BomberArmamentIndividual::warheadIndex)
        .Field("spotIndex", &BomberArmamentIndividual::spotIndex);
    d.Method("ScrollUp", &BomberArmamentIndividual::ScrollUp)
        .Method("ScrollDown", &BomberArmamentIndividual::ScrollDown)
        .Method("SetWarhead", &BomberArmamentIndividual::SetWarhead);
}

bool BomberArmamentIndividual::Unlocked(int index) const {
    const DropperMissionScript* mission = dropperMissionScript.Get();
    // Without a mission to ask, only the free VOG-25 counts as unlocked.
    if (!mission) return index == 0;
    const auto& flags = mission->warheadUnlocked;  // true = still locked
    // An index beyond the flag list counts as locked.
    return index >= 0 && index < static_cast<int>(flags.size()) && !flags[index];
}

void BomberArmamentIndividual::ScrollUp() {
    const int count = static_cast<int>(allImages.size());
    if (warheadIndex >= count - 1) return;
    // Locked entries are skipped: from 0, with 1 locked and 2 open, the choice lands on 2. If
    // nothing above is open, warheadIndex stays and is simply applied again.
    for (int i = warheadIndex + 1; i < count; ++i)
        if (Unlocked(i)) {
            warheadIndex = i;
            break;
        }
    SetWarhead(warheadIndex);
}

void BomberArmamentIndividual::ScrollDown() {
    if (warheadIndex <= 0) return;
    for (int i = warheadIndex - 1; i >= 0; --i)
        if (Unlocked(i)) {
            warheadIndex = i;
            break;
        }
    SetWarhead(warheadIndex);
}

void BomberArmamentIndividual::SetWarhead(int index) {
    for (const auto& h : allImages)
        if (engine::SceneObject* o = h.Get()) o->SetActive(false);
    // The pictures are already off here, so an index outside 0..3 leaves none showing and the
    // loadout untouched.
    if (index < 0 || index > 3) return;
    const engine::Handle<engine::SceneObject>* pictures[] = {&image_VOG25, &image_RGD5, &image_RKG3,
                                                             &image_SixtyMM};
    if (engine::SceneObject* o = pictures[index]->Get()) o->SetActive(true);
    if (auto* label = name.Get()) label->SetText(kNames[index]);
    DropperMissionScript* mission = dropperMissionScript.Get();
    engine::SceneObject* droneObject = mission ? mission->drone.Get() : nullptr;
    if (auto* drone = droneObject ? droneObject->Get<DropperDrone>() : nullptr) {
        // A short loadout is padded with 0, the VOG-25, so the write below stays in bounds.
        if (static_cast<int>(drone->nadeIndex.size()) < 4) drone->nadeIndex.resize(4, 0);
        if (spotIndex >= 0 && spotIndex < 4) drone->nadeIndex[spotIndex] = index;
    }
}

}  // namespace game
