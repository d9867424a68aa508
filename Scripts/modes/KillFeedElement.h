// One line of the kill feed: a label coloured by the name the poster passes.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/TextLabel.h"

namespace game {

class KillFeedElement : public engine::Component {
public:
    engine::Handle<engine::ui::TextLabel> text;
    engine::Vec4 yellow{1, 0.9244514f, 0.3726415f, 1};
    engine::Vec4 orange{1, 0.3851054f, 0, 1};
    engine::Vec4 red{1, 0, 0.009498596f, 1};

    // "Yellow", "Orange" and "Red" fade from white at the top to that colour at the bottom; any other
    // name ("White" included) keeps the template's colouring.
    void Instantiation(const std::string& color, const std::string& message);

    static void Describe(engine::Describer<KillFeedElement>& d);
};

}  // namespace game
