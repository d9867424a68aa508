// One armament entry (a warhead, munition, rocket, firearm or loitering munition) on its picture object:
// its name, price, statistics and lock, used by the menu's browser and by the loadout picker.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/TextLabel.h"

namespace game {

class MenuManager;

class WarheadMenu : public engine::Component {
public:
    std::string Name;
    int cost = 0;
    engine::Handle<engine::ui::TextLabel> cost_Text;  // optional
    engine::Handle<engine::SceneObject> warheadModel;

    // Drone armament statistics.
    float damage = 0;
    float yield = 0;
    float fragmentation = 0;
    float penetration = 0;
    // Firearm statistics (with `damage`).
    float speed = 0;
    float accuracy = 0;
    float capacity = 0;

    engine::Handle<MenuManager> menuManager;
    bool isLocked = false;
    engine::Handle<engine::SceneObject> lockScreen;

    // Which slider group of the menu it drives.
    bool isKamikaze = false, isBomber = false, isLauncher = false, isSoldier = false;
    // Which picker list of the loadout it belongs to.
    bool isKamikazeMenu = false, isBomberMenu = false, isLauncherMenu = false, isSwitchbladeMenu = false,
         isLancetMenu = false;
    std::vector<engine::Handle<engine::SceneObject>> submenu;

    // Shows this entry in its class's browser: sliders, name, lock overlay, model and price.
    void ResetValues();

    static void Describe(engine::Describer<WarheadMenu>& d);
};

}  // namespace game
