// A small counter widget: shows `count` on every label of `reference`, stepped by buttons without bounds.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/TextLabel.h"

namespace game {

class ArmamentID : public engine::Component {
public:
    int index = 0;
    int count = 0;
    bool isKamikaze = false;
    bool isLauncher = false;
    std::vector<engine::Handle<engine::ui::TextLabel>> reference;

    void OnFirstFrame() override;
    void Add();
    void Subtract();

    static void Describe(engine::Describer<ArmamentID>& d);

private:
    void Refresh();
};

}  // namespace game
