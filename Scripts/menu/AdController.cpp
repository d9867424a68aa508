/*
 * Takes one rewarded advertisement through a cycle of load, show, reward and reload, driven by the
 * provider's callbacks. Two flags carry the state: a load callback sets loaded_, showing trades it
 * for showing_, and the callbacks that end a show clear showing_ and request the next
 * advertisement. Completion alone pays the placement. Callbacks are matched against adUnitId_, so
 * OnCreated fills that in before it registers as a listener.
 */
#include "Scripts/menu/AdController.h"

#include "Scripts/menu/MenuManager.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/services/ads/AdServices.h"

namespace game {
namespace {
engine::Handle<AdController> g_instance;
}

// Treats a controller whose destruction has begun as absent, so a caller never starts a show on
// one that is going away.
AdController* AdController::Instance() {
    AdController* live = g_instance.Get();
    return live && !live->IsDestroying() ? live : nullptr;
}

engine::ads::RewardedAdProvider* AdController::Service() const {
    return &engine::ads::AdServices::Of(GetRuntime()).Primary();
}

void AdController::OnCreated() {
    AdController* live = Instance();
    // A duplicate leaves before it registers, so listening_ stays false and its OnDestroyed does
    // not touch the service.
    if (live && live != this) {
        GetScene().Destroy(&Object());
        return;
    }
    g_instance = engine::HandleTo(this);
    GetScene().KeepAcrossScenes(&Object());
    adUnitId_ = engine::ads::AdServices::Of(GetRuntime()).Settings().rewardedAdUnitId;
    Service()->AddListener(this);
    listening_ = true;
}

void AdController::OnFirstFrame() {
    // A duplicate may still get its first frame; it must not start the service or load.
    if (Instance() != this) return;
    engine::ads::RewardedAdProvider* service = Service();
    if (!service->Initialised())
        service->Initialise({}, engine::ads::AdServices::Of(GetRuntime()).Settings().testMode,
                            [](bool ok, const std::string& error) {
                                if (!ok) engine::log::Error("Advertising service did not start: " + error);
                            });
    LoadRewardedAd();
}

void AdController::OnDestroyed() {
    if (g_instance.Get() == this) g_instance.Reset();
    if (!listening_) return;
    listening_ = false;
    // The services may already be gone at this point, so this asks for a pointer it can test
    // instead of going through Service().
    auto* services = GetRuntime().GetSystem<engine::ads::AdServices>();
    if (!services) return;
    if (loaded_) services->Primary().Release(adUnitId_);
    loaded_ = false;
    services->Primary().RemoveListener(this);
}

void AdController::LoadRewardedAd() {
    engine::ads::RewardedAdProvider* service = Service();
    // Gives back the advertisement still held before requesting another; loaded_ then stays false
    // until OnAdLoaded reports this unit.
    if (loaded_) service->Release(adUnitId_);
    loaded_ = false;
    service->Load(adUnitId_);
}

void AdController::ShowRewardedAd() {
    engine::ads::RewardedAdProvider* service = Service();
    if (!loaded_ || !service->CanShow(adUnitId_)) {
        engine::log::Error("Rewarded ad is not ready.");
        return;
    }
    loaded_ = false;  // shown once; the next one is loaded when it closes
    showing_ = true;
    service->Show(adUnitId_);
}

void AdController::OnAdLoaded(const std::string& unitId) {
    if (unitId != adUnitId_) return;
    loaded_ = true;
    engine::log::Info("Rewarded ad loaded.");
}

void AdController::OnAdFailedToLoad(const std::string& unitId, const std::string& error) {
    if (unitId != adUnitId_) return;
    loaded_ = false;
    engine::log::Error("Failed to load rewarded ad: " + error);
}

void AdController::OnAdCompleted(const std::string& unitId) {
    // Clearing showing_ limits the payout to once per show: a repeated completion finds it false
    // and returns.
    if (unitId != adUnitId_ || !showing_) return;
    showing_ = false;
    Reward();
    engine::log::Info("Rewarded ad closed. Reloading...");
    LoadRewardedAd();
}

void AdController::OnAdClosedEarly(const std::string& unitId) {
    if (unitId != adUnitId_ || !showing_) return;
    showing_ = false;
    engine::log::Info("Rewarded ad closed. Reloading...");
    LoadRewardedAd();
}

void AdController::OnAdFailedToShow(const std::string& unitId, const std::string& error) {
    if (unitId != adUnitId_ || !showing_) return;
    showing_ = false;
    engine::log::Error("Rewarded ad failed to show: " + error);
    LoadRewardedAd();
}

void AdController::Reward() {
    MenuManager* manager = LiveMenuManager(menuManager);
    if (manager)
        GrantAdRewards(*this, *manager);
    else
        engine::log::Error("Rewarded ad: no main menu is live to receive the reward");
    // Runs even when no manager was found, so these flags cannot be paid again by a later
    // advertisement.
    ClearPlacement();
}

void AdController::Describe(engine::Describer<AdController>& d) {
    d.Field("menuManager", &AdController::menuManager);
    AdPlacement::DescribePlacement(d);
    d.Method("ShowRewardedAd", &AdController::ShowRewardedAd)
        .Method("LoadRewardedAd", &AdController::LoadRewardedAd);
}

}  // namespace game
