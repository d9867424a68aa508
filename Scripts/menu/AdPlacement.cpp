/*
 * Turns a set of reward flags into calls on a menu manager, and picks the manager to pay. The item
 * rewards differ only in name and counters, so a table drives them, while the others are called
 * directly. Flags are independent: a placement with several set pays each one, and one with none
 * set does nothing.
 */
#include "Scripts/menu/AdPlacement.h"

#include "Scripts/menu/MenuManager.h"

namespace game {

void GrantAdRewards(const AdPlacement& p, MenuManager& m) {
    // Flag and counters are member pointers, so one static table serves whichever placement and
    // manager are passed in.
    struct Item {
        bool AdPlacement::*flag;
        const char* name;
        int MenuManager::*watched;
        int MenuManager::*target;
    };
    using P = AdPlacement;
    using M = MenuManager;
    static const Item kItems[] = {
        {&P::is_TBG7V, "TBG7V", &M::adsWatched_TBG7V, &M::adsToWatch_TBG7V},
        {&P::is_PG7VR, "PG7VR", &M::adsWatched_PG7VR, &M::adsToWatch_PG7VR},
        {&P::is_OFG7, "OFG7", &M::adsWatched_OFG7, &M::adsToWatch_OFG7},
        {&P::is_RGD5, "RGD5", &M::adsWatched_RGD5, &M::adsToWatch_RGD5},
        {&P::is_RKG3, "RKG3", &M::adsWatched_RKG3, &M::adsToWatch_RKG3},
        {&P::is_SixtyMM, "SixtyMM", &M::adsWatched_SixtyMM, &M::adsToWatch_SixtyMM},
        {&P::is_RPG26, "RPG26", &M::adsWatched_RPG26, &M::adsToWatch_RPG26},
        {&P::is_AT4, "AT4", &M::adsWatched_AT4, &M::adsToWatch_AT4},
        {&P::is_M870, "M870", &M::adsWatched_M870, &M::adsToWatch_M870},
        {&P::is_Saiga12, "Saiga12", &M::adsWatched_Saiga12, &M::adsToWatch_Saiga12},
        {&P::is_SA7, "SA7", &M::adsWatched_SA7, &M::adsToWatch_SA7},
    };
    // With only is_AT4 set, this makes a single call, passing "AT4", adsWatched_AT4 and
    // adsToWatch_AT4.
    for (const Item& item : kItems)
        if (p.*item.flag) m.AdWatchedWarhead(item.name, m.*item.watched, m.*item.target);
    if (p.isDouble) m.WatchedDoubleAd();
    if (p.isDecal) m.UnlockDecal(p.decalIndex);
    if (p.isDetonator3) m.UnlockDetonator(3);
    if (p.isDetonator4) m.UnlockDetonator(4);
    if (p.is_Switchblade) m.AdWatchedSwitchblade(m.adsWatched_Switchblade, m.adsToWatch_Switchblade);
    if (p.is_Lancet) m.AdWatchedLancet(m.adsWatched_Lancet, m.adsToWatch_Lancet);
}

}  // namespace game

namespace game {

MenuManager* LiveMenuManager(const engine::Handle<MenuManager>& link) {
    if (MenuManager* live = MenuManager::Instance()) return live;
    MenuManager* linked = link.Get();
    // The caller gets null once the linked manager has begun its destruction.
    return linked && !linked->IsDestroying() ? linked : nullptr;
}

}  // namespace game
