// A named panel of the main menu that the manager opens and closes.
#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace game {

class Menu : public engine::Component {
public:
    std::string menuName;
    bool open = false;

    void Open();
    void Close();

    static void Describe(engine::Describer<Menu>& d);
};

}  // namespace game
