// One player's line on the match scoreboard: name, kills and deaths. The numbers live only as the
// labels' text; the ratio the board sorts by is read back from them.
#pragma once

#include "engine/scene/Component.h"

namespace engine::ui {
class TextLabel;
}

namespace game {

class ScoreboardItem : public engine::Component {
public:
    engine::Handle<engine::ui::TextLabel> Name, Kills, Deaths;

    // Kills over deaths, or the kills alone with no deaths; unreadable texts count as 0.
    float GetKD() const;
    void Fill(const std::string& name, int kills, int deaths);

    static void Describe(engine::Describer<ScoreboardItem>& d);
};

}  // namespace game
