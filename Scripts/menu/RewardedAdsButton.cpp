/*
 * Runs one rewarded advertisement at a time for this button's unit, from loading to payment.
 * OnCreated takes the unit identifier and registers as listener, which has to precede the load on
 * the first frame. ShowAd marks the show as this button's own, and the completion, early-close and
 * show-failure callbacks act only while that mark is set, then clear it.
 */
#include "Scripts/menu/RewardedAdsButton.h"

#include "Scripts/menu/MenuManager.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/services/ads/AdServices.h"

namespace game {

engine::ads::RewardedAdProvider& RewardedAdsButton::Service() const {
    return engine::ads::AdServices::Of(GetRuntime()).Secondary();
}

void RewardedAdsButton::OnCreated() {
    const engine::ads::AdSettings& settings = engine::ads::AdServices::Of(GetRuntime()).Settings();
    _androidAdUnitId = settings.androidAdUnitId;
    _iOSAdUnitId = settings.iOSAdUnitId;
    _adUnitId = _androidAdUnitId;
    Service().AddListener(this);
    listening_ = true;
}

void RewardedAdsButton::OnFirstFrame() {
    LoadAd();
}

void RewardedAdsButton::OnDestroyed() {
    if (!listening_) return;
    listening_ = false;
    // Looks the services up as a pointer, because they may already be gone when the object is
    // destroyed.
    if (auto* services = GetRuntime().GetSystem<engine::ads::AdServices>())
        services->Secondary().RemoveListener(this);
}

void RewardedAdsButton::LoadAd() {
    Service().Load(_adUnitId);
}

void RewardedAdsButton::ShowAd() {
    // Nothing is marked as showing when the unit is not ready, so a later callback is not taken
    // for this button's.
    if (!Service().CanShow(_adUnitId)) {
        engine::log::Error("Rewarded ad is not ready.");
        return;
    }
    // Set before Show so that a callback arriving during the call is already recognised.
    showing_ = true;
    Service().Show(_adUnitId);
}

void RewardedAdsButton::OnAdFailedToLoad(const std::string& unitId, const std::string& error) {
    if (unitId == _adUnitId) engine::log::Error("Error loading Ad Unit " + unitId + ": " + error);
}

void RewardedAdsButton::OnAdCompleted(const std::string& unitId) {
    // Listeners can hear about other units, or about a show of the same unit that another button
    // started; neither may pay here.
    if (unitId != _adUnitId || !showing_) return;
    // Cleared before the reward is granted, so a repeated completion report for the same show pays
    // nothing.
    showing_ = false;
    if (MenuManager* manager = LiveMenuManager(menuManager))
        GrantAdRewards(*this, *manager);
    else
        engine::log::Error("Rewarded ad: no main menu is live to receive the reward");
    LoadAd();
}

void RewardedAdsButton::OnAdClosedEarly(const std::string& unitId) {
    if (unitId != _adUnitId || !showing_) return;
    showing_ = false;
    LoadAd();  // the closed one is spent
}

void RewardedAdsButton::OnAdFailedToShow(const std::string& unitId, const std::string& error) {
    if (unitId != _adUnitId || !showing_) return;
    showing_ = false;
    engine::log::Error("Error showing Ad Unit " + unitId + ": " + error);
}

void RewardedAdsButton::Describe(engine::Describer<RewardedAdsButton>& d) {
    d.Field("menuManager", &RewardedAdsButton::menuManager);
    AdPlacement::DescribePlacement(d);
    d.Method("ShowAd", &RewardedAdsButton::ShowAd).Method("LoadAd", &RewardedAdsButton::LoadAd);
}

}  // namespace game
