// The column of status lines on a drone's display. Lines are posted hidden at the moment of a hit and
// revealed one after another, `activationSpeed` seconds apart, once the strike asks the feed to show them.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class KillFeed : public engine::Component {
public:
    engine::Handle<engine::SceneObject> feed;         // the feed panel
    engine::Handle<engine::SceneObject> feedElement;  // template line carrying a KillFeedElement
    float activationSpeed = 0.5f;
    std::vector<engine::Handle<engine::SceneObject>> spawnedLines;

    // Posts one hidden line: a copy of `feedElement` under this object, coloured and filled, appended to
    // `spawnedLines`. Shows nothing by itself.
    engine::SceneObject* Post(const std::string& color, const std::string& message);
    // Starts one showing run.
    void StartShowing();
    // Destroys every posted line that still exists and empties the list.
    void ClearLines();
    // One showing run; several may be active at once.
    engine::Routine ActivateLines();

    static void Describe(engine::Describer<KillFeed>& d);
};

}  // namespace game
