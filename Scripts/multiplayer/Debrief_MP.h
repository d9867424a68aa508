// The match debrief on the menu's "Match Debrief" panel: shows the finished match's kills, deaths,
// ratio and money from the stored "MP_" results, hands the money to the main menu to collect, and
// clears the results so one match pays once.
#pragma once

#include "engine/scene/Component.h"

namespace engine::ui {
class TextLabel;
}

namespace game {

class MenuManager;

class Debrief_MP : public engine::Component {
public:
    engine::Handle<engine::ui::TextLabel> kills, deaths, kd, moneyEarned;
    engine::Handle<MenuManager> menuManager;

    // Each showing of the panel reads the results afresh.
    void OnEnabled() override;

    static void Describe(engine::Describer<Debrief_MP>& d);
};

}  // namespace game
