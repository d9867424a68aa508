/*
 * Registers the component classes of the main menu, progress and loadout screens with the engine's
 * type registry. Each class is paired with a text name equal to its C++ name, without a namespace,
 * and a single call to the function covers them all.
 */
#include "Scripts/menu/MenuComponents.h"

#include "Scripts/menu/AdController.h"
#include "Scripts/menu/AdMediationManager.h"
#include "Scripts/menu/AdsInitializer.h"
#include "Scripts/menu/ArmamentID.h"
#include "Scripts/menu/DetonatorEnabling.h"
#include "Scripts/menu/DroneSelection.h"
#include "Scripts/menu/Menu.h"
#include "Scripts/menu/MenuManager.h"
#include "Scripts/menu/MissionScreen.h"
#include "Scripts/menu/MissionScroller.h"
#include "Scripts/menu/RewardedAdsButton.h"
#include "Scripts/menu/WarheadMenu.h"
#include "engine/services/ads/HouseAdPanel.h"

namespace game {

void RegisterMenuComponents(engine::TypeRegistry& types) {
    types.Register<MenuManager>("MenuManager");
    types.Register<Menu>("Menu");
    types.Register<WarheadMenu>("WarheadMenu");
    types.Register<DroneSelection>("DroneSelection");
    types.Register<DetonatorEnabling>("DetonatorEnabling");
    types.Register<ArmamentID>("ArmamentID");
    types.Register<MissionScreen>("MissionScreen");
    types.Register<MissionScroller>("MissionScroller");
    types.Register<AdController>("AdController");
    types.Register<AdMediationManager>("AdMediationManager");
    types.Register<AdsInitializer>("AdsInitializer");
    types.Register<RewardedAdsButton>("RewardedAdsButton");
    // The one class here from the engine's ads namespace; its text name leaves the namespace out
    // as well.
    types.Register<engine::ads::HouseAdPanel>("HouseAdPanel");
}

}  // namespace game
