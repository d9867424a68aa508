// A button served by the second advertising service: loads an advertisement for its unit on its first
// frame, shows it when tapped and, when the service reports the show of its unit completed, pays its
// rewards to the live main-menu manager and loads the next one. Its flags stay set: each button pays one
// reward. The unit identifiers come from the advertising settings; the Android one is used everywhere.
#pragma once

#include <string>

#include "Scripts/menu/AdPlacement.h"
#include "engine/scene/Component.h"
#include "engine/services/ads/RewardedAdProvider.h"

namespace game {

class MenuManager;

class RewardedAdsButton : public engine::Component, public AdPlacement, public engine::ads::AdListener {
public:
    engine::Handle<MenuManager> menuManager;

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

    void LoadAd();
    void ShowAd();

    void OnAdFailedToLoad(const std::string& unitId, const std::string& error) override;
    void OnAdCompleted(const std::string& unitId) override;
    void OnAdClosedEarly(const std::string& unitId) override;
    void OnAdFailedToShow(const std::string& unitId, const std::string& error) override;

    static void Describe(engine::Describer<RewardedAdsButton>& d);

private:
    engine::ads::RewardedAdProvider& Service() const;

    std::string _androidAdUnitId, _iOSAdUnitId, _adUnitId;
    bool showing_ = false, listening_ = false;
};

}  // namespace game
