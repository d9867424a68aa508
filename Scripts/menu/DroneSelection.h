// The loadout picker of a mission, free-play or match scene: a carousel of the five drone types, a
// carousel of the shown type's armament and, in matches, one of soldier firearms. It shows only unlocked
// items (lock lists from the store; true = locked) and hands the choice to the scene's mode controller as
// a drone type text and the armament index `droneSelected`. A drone type whose template is not in the
// content stays locked, so the picker never offers a drone that could not be launched.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"

namespace game {

class Freeplay;
class MissionScript;
class WarheadMenu;

class DroneSelection : public engine::Component {
public:
    using ObjectList = std::vector<engine::Handle<engine::SceneObject>>;
    using SliderHandle = engine::Handle<engine::ui::Slider>;

    std::vector<bool> unlocked_weapons{false, true, true, true};
    std::vector<bool> unlocked_Kamikaze{false, true, true, true};
    std::vector<bool> unlocked_Bomber{false, true, true, true};
    std::vector<bool> unlocked_Launcher{true, true};
    std::vector<bool> unlocked_Drones{false, false, true, true, true};  // per drone type

    ObjectList weapon_pictures, main_drone_pictures, kamikaze_drone_pictures, bomber_drone_pictures,
        launcher_drone_pictures;

    SliderHandle human_damage, human_speed, human_capacity, human_accuracy;
    SliderHandle drone_damage, drone_yield, drone_fragmentation, drone_penetration;  // may be absent
    engine::Handle<engine::ui::TextLabel> droneName, weaponName;

    int currentHumanIndex = 0;
    int currentDroneMainIndex = 0;
    int currentDroneSecondaryIndex = 0;

    bool isKamikazeOnly = false;  // the main carousel skips the bomber
    bool isHumanOnly = false;     // no drone carousels
    bool isFreeplay = false;
    bool isKamikaze = false;  // a single-player mission scene
    bool isMultiplayer = false;

    engine::Handle<Freeplay> freeplayScript;
    engine::Handle<MissionScript> missionScript;
    // The match manager, found by its object name "Game Manager" when not wired.
    engine::Handle<engine::Component> gameManager;

    // Template each drone type launches, by type index. In a mission scene the mission controller's own
    // template names are used instead; type 0 is always offered.
    std::vector<std::string> droneTemplates{"Kamikaze Drone", "Bomber Drone", "Launcher Drone", "Switchblade",
                                            "Lancet"};

    void OnFirstFrame() override;

    // Carousel arrows, direction +1 or -1.
    void ShowDroneMenu(int direction);
    void ShowDroneSubMenu(int direction);
    void ShowWeapon(int direction);

    void AddUnlockedKamikaze();
    void AddUnlockedBomber();
    void AddUnlockedLauncher();
    void AddUnlockedWeapons();
    void UnlockMainDroneMenu();
    void InitializeDrones();
    void InitializeSubDrones();
    void InitializeHumanWeapon();
    void RefreshDroneSubMenu();
    void DroneTypeSetter(int type, int index);
    std::vector<bool> LoadKamikazeLockStatus();
    std::vector<bool> LoadBomberLockStatus();
    std::vector<bool> LoadLauncherLockStatus();
    std::vector<bool> LoadFirearmLockStatus();

    // Whether the drone type's template is in the content (type 0 always is, by the rules).
    bool DroneTemplateAvailable(int type) const;

    static void Describe(engine::Describer<DroneSelection>& d);

private:
    ObjectList* SubPictures(int type);
    std::vector<bool>* SubLocks(int type);
    bool SubLocked(int type, int position);
    bool TypeLocked(int type) const;
    void ApplyLocks(const std::vector<bool>& locks, const ObjectList& pictures);
    void ShowSubmenus();
    void SetDroneSliders(const WarheadMenu& entry);
    void ShowDroneEntry(engine::SceneObject* picture);
};

}  // namespace game
