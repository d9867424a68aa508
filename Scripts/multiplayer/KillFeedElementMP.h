// One line of the match's kill feed: the killer's and the victim's names, each in the colour the match
// manager chose for its side before the line starts.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/TextLabel.h"

namespace game {

class KillFeedElementMP : public engine::Component {
public:
    std::string player1, player2;  // killer, victim
    engine::Handle<engine::ui::TextLabel> player1Text, player2Text;
    engine::Vec4 red{0.86f, 0.16f, 0.12f, 1};
    engine::Vec4 blue{0.2f, 0.55f, 1, 1};
    engine::Vec4 player1Color{1, 1, 1, 1};
    engine::Vec4 player2Color{1, 1, 1, 1};

    void OnFirstFrame() override;

    static void Describe(engine::Describer<KillFeedElementMP>& d);
};

}  // namespace game
