#include "Scripts/menu/AdMediationManager.h"

#include "Scripts/menu/AdController.h"
#include "Scripts/menu/MenuManager.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace game {

void AdMediationManager::AssignAdController() {
    adController = engine::HandleTo(AdController::Instance());
}

void AdMediationManager::PlayRewardedAd() {
    if (!adController.Get() || adController->IsDestroying()) AssignAdController();
    AdController* controller = adController.Get();
    if (!controller) {
        engine::log::Error("Rewarded ad: this scene has no advertising controller");
        return;
    }
    // The advertisement covers the menu while it plays; a tap that still arrives must not change the
    // reward of the one playing.
    if (controller->AdShowing()) return;
    controller->CopyPlacement(*this);
    controller->ShowRewardedAd();
}

void AdMediationManager::Describe(engine::Describer<AdMediationManager>& d) {
    d.Field("adController", &AdMediationManager::adController)
        .Field("menuManager", &AdMediationManager::menuManager);
    AdPlacement::DescribePlacement(d);
    d.Method("PlayRewardedAd", &AdMediationManager::PlayRewardedAd);
}

}  // namespace game
