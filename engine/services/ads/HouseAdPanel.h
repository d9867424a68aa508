// The full-screen panel of the game's own advertisements: a creative (a picture of the game's own scenes,
// a PNG named by its path in the content folder, with a title and a line of text; the picture may be
// left out) plays for a set time under a visible countdown, with a close button. Running to the end earns the
// reward; closing before the end does not. The creatives are scene data, one entry per index of the three
// lists. The component's own object stays active so the panel can be found; its `screen` (the full-screen
// widgets) is shown only while an advertisement plays.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace engine::ads {

class HouseAdPanel : public Component {
public:
    enum class Ending { Completed, ClosedEarly };

    std::vector<std::string> creativeTitles, creativeTexts, creativeSprites;
    Handle<ui::TextLabel> title, text, countdown;
    Handle<ui::Image> picture;
    Handle<SceneObject> screen;

    // The panel of the scene now showing, or null.
    static HouseAdPanel* Live();

    int CreativeCount() const;
    // Opens the panel on creative `index` for `seconds`; `ended` is told how it ended. False when the
    // creative does not exist or an advertisement is playing already.
    bool Play(int index, float seconds, std::function<void(Ending)> ended);
    bool Playing() const { return playing_; }
    // The close button: ends the advertisement now (early unless the time has run out).
    void Close();

    void OnCreated() override;
    void OnDestroyed() override;
    void OnFrame() override;

    static void Describe(Describer<HouseAdPanel>& d);

private:
    void ShowCountdown();
    bool LoadPicture(const std::string& name);
    void Finish(Ending ending);

    bool playing_ = false;
    float remaining_ = 0;
    std::function<void(Ending)> ended_;
};

}  // namespace engine::ads
