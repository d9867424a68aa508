// Sits on a button that offers a rewarded advertisement: carries the button's reward and, when tapped,
// hands it to the advertising controller and asks it to show its advertisement.
#pragma once

#include "Scripts/menu/AdPlacement.h"
#include "engine/scene/Component.h"

namespace game {

class AdController;
class MenuManager;

class AdMediationManager : public engine::Component, public AdPlacement {
public:
    engine::Handle<AdController> adController;
    engine::Handle<MenuManager> menuManager;

    void OnEnabled() override { AssignAdController(); }
    void AssignAdController();
    void PlayRewardedAd();

    static void Describe(engine::Describer<AdMediationManager>& d);
};

}  // namespace game
