// The one rewarded-advertising controller of a run: initialises the primary advertising service, keeps one
// rewarded advertisement loaded, shows it when a button asks and, when the player has earned the reward,
// pays the rewards of the placement the button copied in to the live main-menu manager. Outlives scene
// changes; a second controller (the menu scene loaded again) destroys itself. The unit identifier comes
// from the advertising settings.
#pragma once

#include <string>

#include "Scripts/menu/AdPlacement.h"
#include "engine/scene/Component.h"
#include "engine/services/ads/RewardedAdProvider.h"

namespace game {

class MenuManager;

class AdController : public engine::Component, public AdPlacement, public engine::ads::AdListener {
public:
    engine::Handle<MenuManager> menuManager;  // scene data of the scene it was created in

    // The live controller, or null.
    static AdController* Instance();

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

    void LoadRewardedAd();
    void ShowRewardedAd();
    // True while an advertisement is loaded and not yet shown.
    bool AdLoaded() const { return loaded_; }
    // True from the show until the advertisement has ended.
    bool AdShowing() const { return showing_; }

    void OnAdLoaded(const std::string& unitId) override;
    void OnAdFailedToLoad(const std::string& unitId, const std::string& error) override;
    void OnAdCompleted(const std::string& unitId) override;
    void OnAdClosedEarly(const std::string& unitId) override;
    void OnAdFailedToShow(const std::string& unitId, const std::string& error) override;

    static void Describe(engine::Describer<AdController>& d);

private:
    engine::ads::RewardedAdProvider* Service() const;
    void Reward();

    std::string adUnitId_;
    bool loaded_ = false, showing_ = false, listening_ = false;
};

}  // namespace game
