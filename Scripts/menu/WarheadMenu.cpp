/*
 * Writes one armament entry's figures into the widgets of the linked menu manager, then turns on
 * the entry's own model and price. The entry's class flags choose one of four widget groups,
 * described by a table of pointers to MenuManager members, so a single loop serves them all. Those
 * widgets live in the manager, so showing another entry of the same class overwrites what this one
 * wrote. Empty links are skipped one by one.
 */
#include "Scripts/menu/WarheadMenu.h"

#include "Scripts/menu/MenuManager.h"
#include "engine/core/Format.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {

// An empty link is skipped, so a menu without one of the sliders still gets the others filled.
void SetSlider(const engine::Handle<engine::ui::Slider>& slider, float value) {
    if (auto* s = slider.Get()) s->SetValue(value);
}

void SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}

}  // namespace

void WarheadMenu::ResetValues() {
    if (MenuManager* m = menuManager.Get()) {
        using S = engine::Handle<engine::ui::Slider> MenuManager::*;
        // One row per class: the flag of this entry, and where in the manager its four sliders,
        // name label and lock overlay are. The flags are read from this entry, so the table is
        // built anew on each call.
        struct Group {
            bool on;
            S first, second, third, fourth;
            engine::Handle<engine::ui::TextLabel> MenuManager::*name;
            engine::Handle<engine::SceneObject> MenuManager::*lock;
        };
        // Drone classes show damage, yield, fragmentation and penetration; firearms damage, speed,
        // accuracy and capacity.
        const Group groups[] = {
            {isKamikaze, &MenuManager::damageKamikaze, &MenuManager::yieldKamikaze,
             &MenuManager::fragmentationKamikaze, &MenuManager::penetrationKamikaze,
             &MenuManager::warheadKamikazeText, &MenuManager::warheadKamikazeLock},
            {isBomber, &MenuManager::damageBomber, &MenuManager::yieldBomber,
             &MenuManager::fragmentationBomber, &MenuManager::penetrationBomber,
             &MenuManager::warheadBomberText, &MenuManager::warheadBomberLock},
            {isLauncher, &MenuManager::damageLauncher, &MenuManager::yieldLauncher,
             &MenuManager::fragmentationLauncher, &MenuManager::penetrationLauncher,
             &MenuManager::warheadLauncherText, &MenuManager::warheadLauncherLock},
            {isSoldier, &MenuManager::damageFirearm, &MenuManager::speedFirearm,
             &MenuManager::accuracyFirearm, &MenuManager::capacityFirearm, &MenuManager::firearmText,
             &MenuManager::firearmLock},
        };
        // The first row whose flag is set wins and the loop stops there: an entry marked both
        // isKamikaze and isBomber fills only the kamikaze group. With no flag set, no group
        // changes, but the model and price below still do.
        for (const Group& g : groups) {
            if (!g.on) continue;
            // The firearm row is recognised by its first slider, and its last three values then
            // come from speed, accuracy and capacity.
            const bool soldier = g.first == &MenuManager::damageFirearm;
            SetSlider(m->*g.first, damage);
            SetSlider(m->*g.second, soldier ? speed : yield);
            SetSlider(m->*g.third, soldier ? accuracy : fragmentation);
            SetSlider(m->*g.fourth, soldier ? capacity : penetration);
            if (auto* label = (m->*g.name).Get()) label->SetText(Name);
            // The overlay is shared by the class, so it is cleared first; otherwise a locked
            // entry's overlay would stay up over an unlocked one shown next.
            SetActive(m->*g.lock, false);
            if (isLocked) SetActive(m->*g.lock, true);
            break;
        }
    }
    // This and the price need no menu manager, so they sit outside the check above.
    SetActive(warheadModel, true);
    if (auto* label = cost_Text.Get()) label->SetText(engine::FormatInt(cost));
}

void WarheadMenu::Describe(engine::Describer<WarheadMenu>& d) {
    d.Field("Name", &WarheadMenu::Name)
        .Field("cost", &WarheadMenu::cost)
        .Field("cost_Text", &WarheadMenu::cost_Text)
        .Field("warheadModel", &WarheadMenu::warheadModel)
        .Field("damage", &WarheadMenu::damage)
        .Field("yield", &WarheadMenu::yield)
        .Field("fragmentation", &WarheadMenu::fragmentation)
        .Field("penetration", &WarheadMenu::penetration)
        .Field("speed", &WarheadMenu::speed)
        .Field("accuracy", &WarheadMenu::accuracy)
        .Field("capacity", &WarheadMenu::capacity)
        .Field("menuManager", &WarheadMenu::menuManager)
        .Field("isLocked", &WarheadMenu::isLocked)
        .Field("lockScreen", &WarheadMenu::lockScreen)
        .Field("isKamikaze", &WarheadMenu::isKamikaze)
        .Field("isBomber", &WarheadMenu::isBomber)
        .Field("isLauncher", &WarheadMenu::isLauncher)
        .Field("isSoldier", &WarheadMenu::isSoldier)
        .Field("isKamikazeMenu", &WarheadMenu::isKamikazeMenu)
        .Field("isBomberMenu", &WarheadMenu::isBomberMenu)
        .Field("isLauncherMenu", &WarheadMenu::isLauncherMenu)
        .Field("isSwitchbladeMenu", &WarheadMenu::isSwitchbladeMenu)
        .Field("isLancetMenu", &WarheadMenu::isLancetMenu)
        .Field("submenu", &WarheadMenu::submenu);
    d.Method("ResetValues", &WarheadMenu::ResetValues);
}

}  // namespace game
