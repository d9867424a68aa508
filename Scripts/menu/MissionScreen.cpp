/*
 * Fills a mission menu screen with the lock state of its scene and keeps one mission highlighted.
 * On the first frame it copies the matching lock list out of the menu manager, sets the lock
 * overlays and buttons from it, then selects mission 0. SelectMission is also the entry for later
 * picks: it writes the index to the DataCarrier and shows the highlight and brief at that index.
 */
#include "Scripts/menu/MissionScreen.h"

#include "Scripts/menu/MenuManager.h"
#include "Scripts/modes/DataCarrier.h"
#include "engine/scene/SceneObject.h"

namespace game {

void MissionScreen::OnEnabled() {
    // Every later showing starts again from the first mission; the first one runs the start sequence.
    if (shown_) SelectMission(0);
}

void MissionScreen::OnFirstFrame() {
    shown_ = true;
    if (DataCarrier* carrier = DataCarrier::GetInstance()) carrier->missionIndex = 0;
    // The linked manager wins over the global one. If neither exists the list stays empty, so the
    // loop below leaves locks and buttons as the scene set them.
    MenuManager* manager = menuManager ? menuManager.Get() : MenuManager::Instance();
    assignedBoolArray.clear();
    if (manager) {
        if (isBomber) {
            if (missionIndex == 0) assignedBoolArray = manager->bomberMissionsOne;
            if (missionIndex == 1) assignedBoolArray = manager->bomberMissionsTwo;
        } else if (isKamikaze) {
            const std::vector<bool>* lists[] = {&manager->kamikazeMissionsOne, &manager->kamikazeMissionsTwo,
                                                &manager->kamikazeMissionsThree,
                                                &manager->kamikazeMissionsFour};
            // An index outside 0..3 leaves the list empty; index 2, for example, copies
            // kamikazeMissionsThree.
            if (missionIndex >= 0 && missionIndex < 4) assignedBoolArray = *lists[missionIndex];
        }
    }
    for (size_t i = 0; i < assignedBoolArray.size(); ++i) {
        const bool locked = assignedBoolArray[i];
        // The three lists are sized independently, so each is checked before it is indexed.
        if (i < locks.size())
            if (auto* o = locks[i].Get()) o->SetActive(locked);
        if (i < buttons.size())
            if (auto* b = buttons[i].Get()) b->SetInteractable(!locked);
    }
    SelectMission(0);
}

void MissionScreen::SelectMission(int index) {
    if (DataCarrier* carrier = DataCarrier::GetInstance()) carrier->missionIndex = index;
    for (ObjectList* list : {&selection, &missionBriefs}) {
        // Hiding the whole list first means an index out of range ends with nothing shown,
        // although the carrier has already recorded it.
        for (const auto& o : *list)
            if (auto* obj = o.Get()) obj->SetActive(false);
        if (index >= 0 && index < static_cast<int>(list->size()))
            if (auto* obj = (*list)[index].Get()) obj->SetActive(true);
    }
}

void MissionScreen::Describe(engine::Describer<MissionScreen>& d) {
    d.Field("selection", &MissionScreen::selection)
        .Field("locks", &MissionScreen::locks)
        .Field("buttons", &MissionScreen::buttons)
        .Field("missionBriefs", &MissionScreen::missionBriefs)
        .Field("menuManager", &MissionScreen::menuManager)
        .Field("isKamikaze", &MissionScreen::isKamikaze)
        .Field("isBomber", &MissionScreen::isBomber)
        .Field("missionIndex", &MissionScreen::missionIndex)
        .Field("assignedBoolArray", &MissionScreen::assignedBoolArray);
    d.Method("SelectMission", &MissionScreen::SelectMission);
}

}  // namespace game
