// One drop hook's munition picker on the dropper mission's briefing screen: arrows step through the
// munitions the player has unlocked and write the choice into the bomber's loadout for that hook.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace engine::ui {
class TextLabel;
}

namespace game {

class DropperMissionScript;

class BomberArmamentIndividual : public engine::Component {
public:
    engine::Handle<engine::ui::TextLabel> name;
    engine::Handle<DropperMissionScript> dropperMissionScript;
    engine::Handle<engine::SceneObject> image_VOG25, image_RGD5, image_RKG3, image_SixtyMM;
    std::vector<engine::Handle<engine::SceneObject>> allImages;  // the four pictures, by munition index
    int warheadIndex = 0;                                        // the munition shown
    int spotIndex = 0;                                           // the hook it configures, 0..3

    void ScrollUp();
    void ScrollDown();
    void SetWarhead(int index);

    static void Describe(engine::Describer<BomberArmamentIndividual>& d);

private:
    bool Unlocked(int index) const;
};

}  // namespace game
