// Starts the second advertising service once a run, with the game identifier of the platform the game
// runs on and the test-mode flag, all three from the advertising settings. Outlives scene changes; a
// second copy destroys itself.
#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace game {

class AdsInitializer : public engine::Component {
public:
    static AdsInitializer* Instance();

    void OnCreated() override;
    void OnDestroyed() override;

    // The game identifier used on this platform.
    const std::string& GameId() const;

    static void Describe(engine::Describer<AdsInitializer>& d);

private:
    std::string _androidGameId, _iOSGameId;
    bool _testMode = false;
};

}  // namespace game
