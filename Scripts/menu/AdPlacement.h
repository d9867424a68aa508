// What a rewarded advertisement pays for: one flag per reward and the decal number of the decal reward.
// The advertising controller, the buttons that offer an advertisement and the second provider's buttons
// all carry these, as scene data; the rewards are paid to the live main-menu manager.
#pragma once

#include "engine/scene/Reflection.h"

namespace game {

class MenuManager;

struct AdPlacement {
    bool isDouble = false;
    bool is_TBG7V = false, is_PG7VR = false, is_OFG7 = false;
    bool is_RGD5 = false, is_RKG3 = false, is_SixtyMM = false;
    bool is_RPG26 = false, is_AT4 = false;
    bool isDecal = false, isDetonator3 = false, isDetonator4 = false;
    bool is_Switchblade = false, is_Lancet = false;
    bool is_M870 = false, is_Saiga12 = false, is_SA7 = false;
    int decalIndex = 0;  // 1-based decal number of the decal reward

    // Every flag and the decal number, so nothing of an earlier placement remains.
    void CopyPlacement(const AdPlacement& from) { *this = from; }
    void ClearPlacement() { *this = AdPlacement{}; }
    bool operator==(const AdPlacement&) const = default;

    template <class T>
    static void DescribePlacement(engine::Describer<T>& d) {
        d.Field("isDouble", &AdPlacement::isDouble)
            .Field("is_TBG7V", &AdPlacement::is_TBG7V)
            .Field("is_PG7VR", &AdPlacement::is_PG7VR)
            .Field("is_OFG7", &AdPlacement::is_OFG7)
            .Field("is_RGD5", &AdPlacement::is_RGD5)
            .Field("is_RKG3", &AdPlacement::is_RKG3)
            .Field("is_SixtyMM", &AdPlacement::is_SixtyMM)
            .Field("is_RPG26", &AdPlacement::is_RPG26)
            .Field("is_AT4", &AdPlacement::is_AT4)
            .Field("isDecal", &AdPlacement::isDecal)
            .Field("isDetonator3", &AdPlacement::isDetonator3)
            .Field("isDetonator4", &AdPlacement::isDetonator4)
            .Field("is_Switchblade", &AdPlacement::is_Switchblade)
            .Field("is_Lancet", &AdPlacement::is_Lancet)
            .Field("is_M870", &AdPlacement::is_M870)
            .Field("is_Saiga12", &AdPlacement::is_Saiga12)
            .Field("is_SA7", &AdPlacement::is_SA7)
            .Field("decalIndex", &AdPlacement::decalIndex);
    }
};

// Calls the manager's reward operation of every set flag, in a fixed order: the eleven items, the doubled
// payout, the decal, detonators 3 and 4, Switchblade, Lancet.
void GrantAdRewards(const AdPlacement& placement, MenuManager& manager);

}  // namespace game

namespace engine {
template <class T>
class Handle;
}

namespace game {

// The manager to pay: the menu scene now showing, which after a reload of the menu is a different manager
// from the one a component outliving the scene was linked to; the link itself only when no menu is live.
MenuManager* LiveMenuManager(const engine::Handle<MenuManager>& link);

}  // namespace game
