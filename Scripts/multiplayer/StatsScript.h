// One player's record in a match: name, kills, deaths and the money those kills earned. Every networked
// player object carries one, and every client keeps its own copy in step through the object's calls.
#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace game {

class StatsScript : public engine::Component {
public:
    std::string playerName;
    int kills = 0;
    int deaths = 0;
    int money = 0;  // 250 per kill

    static void Describe(engine::Describer<StatsScript>& d) {
        d.Field("playerName", &StatsScript::playerName)
            .Field("kills", &StatsScript::kills)
            .Field("deaths", &StatsScript::deaths)
            .Field("money", &StatsScript::money);
    }
};

}  // namespace game
