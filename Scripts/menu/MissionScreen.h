// One mission scene's screen in the menu: locks the buttons of missions not yet unlocked and records the
// picked mission in the DataCarrier, whose missionIndex the mission scene then plays.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace game {

class MenuManager;

class MissionScreen : public engine::Component {
public:
    using ObjectList = std::vector<engine::Handle<engine::SceneObject>>;

    ObjectList selection;  // one highlight per mission
    ObjectList locks;      // one lock overlay per mission
    std::vector<engine::Handle<engine::ui::Button>> buttons;
    ObjectList missionBriefs;
    engine::Handle<MenuManager> menuManager;  // the live manager when not wired
    bool isKamikaze = false, isBomber = false;
    int missionIndex = 0;                 // which scene of its kind: 0..3 kamikaze, 0..1 bomber
    std::vector<bool> assignedBoolArray;  // the manager's lock list of that scene (true = locked)

    void OnEnabled() override;
    void OnFirstFrame() override;

    void SelectMission(int missionIndex);

    static void Describe(engine::Describer<MissionScreen>& d);

private:
    bool shown_ = false;
};

}  // namespace game
