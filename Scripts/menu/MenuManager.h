// The main menu's controller: loads the stored progress, pays out the debrief of the mode the player just
// left, keeps the balance, sells and unlocks armament, decals, detonators and the two loitering munitions
// (for money or for watched rewarded advertisements), drives the armament browser, switches screens and
// starts missions and free play. Prices, the starting balance, advertisement targets and the initial lock
// lists are scene data.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextLabel.h"

namespace game {

class DataCarrier;
class Menu;
class WarheadMenu;
class ProgressStore;

class MenuManager : public engine::Component {
public:
    template <class T>
    using Handle = engine::Handle<T>;
    using ObjectHandle = engine::Handle<engine::SceneObject>;
    using ObjectList = std::vector<ObjectHandle>;
    using Label = engine::ui::TextLabel;
    using Slider = engine::ui::Slider;

    // The live manager (the menu scene now showing), or null.
    static MenuManager* Instance();

    Handle<DataCarrier> carrier;  // found on start
    std::vector<Handle<Menu>> menus;
    ObjectList missionScreens;

    int Money = 0;           // scene data gives the starting balance
    int MoneyInTransit = 0;  // the last run's payout, not yet collected
    Handle<Label> moneyRef;

    // Prices.
    int cost_TBG7V = 0, cost_PG7VR = 0, cost_OFG7 = 0;
    int cost_RGD5 = 0, cost_RKG3 = 0, cost_SixtyMM = 0;
    int cost_RPG26 = 0, cost_AT4 = 0;
    int cost_M870 = 0, cost_Saiga12 = 0, cost_SA7 = 0;
    int cost_Switchblade = 0, cost_Lancet = 0;

    // Rewarded advertisements watched toward each item, the number that unlocks it, and its "n/N" label.
    int adsWatched_TBG7V = 0, adsWatched_PG7VR = 0, adsWatched_OFG7 = 0, adsWatched_RGD5 = 0,
        adsWatched_RKG3 = 0, adsWatched_SixtyMM = 0, adsWatched_AT4 = 0, adsWatched_RPG26 = 0,
        adsWatched_Switchblade = 0, adsWatched_Lancet = 0, adsWatched_M870 = 0, adsWatched_Saiga12 = 0,
        adsWatched_SA7 = 0;
    int adsToWatch_TBG7V = 1, adsToWatch_PG7VR = 1, adsToWatch_OFG7 = 1, adsToWatch_RGD5 = 1,
        adsToWatch_RKG3 = 1, adsToWatch_SixtyMM = 1, adsToWatch_AT4 = 1, adsToWatch_RPG26 = 1,
        adsToWatch_Switchblade = 1, adsToWatch_Lancet = 1, adsToWatch_M870 = 1, adsToWatch_Saiga12 = 1,
        adsToWatch_SA7 = 1;
    Handle<Label> ads_TBG7V, ads_PG7VR, ads_OFG7, ads_RGD5, ads_RKG3, ads_SixtyMM, ads_AT4, ads_RPG26,
        ads_Switchblade, ads_Lancet, ads_M870, ads_Saiga12, ads_SA7;

    // Lock lists (true = locked); the scene gives the first start's values.
    std::vector<bool> kamikazeWarheadLockStatus{false, true, true, true};
    std::vector<bool> bomberWarheadLockStatus{false, true, true, true};
    std::vector<bool> launcherWarheadLockStatus{true, true, false, false};
    std::vector<bool> firearmLockStatus{false, true, true, true};
    std::vector<bool> decal{false, true, true};
    std::vector<bool> detonator{false, false, true, true};
    bool switchbladePurchased = false, lancetPurchased = false;
    ObjectHandle switchbladeLock, lancetLock, switchbladePurchaseScreen, lancetPurchaseScreen;

    // Armament browser, per class.
    std::vector<Handle<WarheadMenu>> warheadKamikaze, warheadBomber, warheadLauncher, warheadFirearm;
    int warheadKamikazeIndex = 0, warheadBomberIndex = 0, warheadLauncherIndex = 0, warheadFirearmIndex = 0;
    int selectedWarheadKamikaze = 0, selectedWarheadBomber = 0, selectedWarheadLauncher = 0,
        selectedWarheadFirearm = 0;
    ObjectList warheadKamikazeImage, warheadBomberImage, warheadLauncherImage, firearmImage;
    ObjectList warheadKamikazeModel, warheadBomberModel, warheadLauncherModel, firearmModel;
    ObjectHandle warheadKamikazeLock, warheadBomberLock, warheadLauncherLock, firearmLock;
    Handle<Label> warheadKamikazeText, warheadBomberText, warheadLauncherText, firearmText;
    Handle<Slider> damageKamikaze, yieldKamikaze, fragmentationKamikaze, penetrationKamikaze;
    Handle<Slider> damageBomber, yieldBomber, fragmentationBomber, penetrationBomber;
    Handle<Slider> damageLauncher, yieldLauncher, fragmentationLauncher, penetrationLauncher;
    Handle<Slider> damageFirearm, speedFirearm, accuracyFirearm, capacityFirearm;

    // Decals and detonators (1-based numbers; 1 = none / the default detonator).
    int decalSelected = 1, detonatorSelected = 1;
    ObjectList decalSelectionImage, detonatorSelectionImage;
    ObjectList decalAdScreens;  // may hold empty slots
    ObjectHandle detonator3AdScreen, detonator4AdScreen;

    // Mission lock lists, one flag per mission of each mission scene.
    std::vector<bool> kamikazeMissionsOne{false, true, true}, kamikazeMissionsTwo{false, true, true},
        kamikazeMissionsThree{false, true, true}, kamikazeMissionsFour{false, true, true},
        bomberMissionsOne{false, true, true}, bomberMissionsTwo{false, true, true};
    Handle<Label> missionStatusText;
    std::vector<Handle<engine::ui::Image>> kamikazeFillAmount, bomberFillAmount;
    std::vector<Handle<Label>> kamikazeMissionStatus, bomberMissionStatus;

    // Drone type shown in the hangar: 0 kamikaze, 1 bomber, 2 launcher, 3 Switchblade, 4 Lancet.
    int droneTypeIndex = 0;
    bool isKamikaze = true, isBomber = false, isLauncher = false, isSoldier = false;
    ObjectList kamikazeObjects, bomberObjects, launcherObjects, switchbladeObjects, lancetObjects;

    bool isKamikazeMission = true, isBomberMission = false;
    ObjectList kamikazeObjectsMission, bomberObjectsMission;

    ObjectList freeplayMap1, freeplayMap2;
    int freeplayMapIndex = 0;

    ObjectHandle freeplayBrief, multiplayerBrief, insufficientFunds, apologyMessage;
    // Tells that the multiplayer screen needs a signed-in account.
    ObjectHandle notLoggedInMessage;
    Handle<engine::ui::TextInput> callsign;
    // Shows that a scene the player asked for is not part of this build yet.
    Handle<Label> unavailableMessage;
    std::string freeplayScene = "Freeplay 1";
    std::string trainingScene = "Training Range";  // free flying over parked targets

    bool freeplayCalled = false, missionCalled = false;

    // Told once a run when the progress cannot be written: the panel, and the label that gets the reason.
    ObjectHandle saveProblemMessage;
    Handle<Label> saveProblemText;

    void OnCreated() override;
    void OnDestroyed() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // ---- buttons ----
    void PurchaseWarheadKamikaze(int warheadIndex);
    void PurchaseWarheadBomber(int warheadIndex);
    void PurchaseWarheadLauncher(int warheadIndex);
    void PurchaseFirearm(int firearmIndex);
    void PurchaseSwitchblade();
    void PurchaseLancet();
    void OpenKamikazeLockScreen();
    void OpenBomberLockScreen();
    void OpenLauncherLockScreen();
    void OpenFirearmLockScreen();
    void OpenSwitchbladeLockScreen();
    void OpenLancetLockScreen();
    // "Right" or "Left"; no wrap-around.
    void KamikazeWarheadSelector(std::string direction);
    void BomberWarheadSelector(std::string direction);
    void LauncherWarheadSelector(std::string direction);
    void FirearmSelector(std::string direction);
    // "+" or "-", wrapping over the five types.
    void SwitchDroneType(std::string direction);
    // "Kamikaze" or "Bomber".
    void MissionTypeChanger(std::string mission);
    void SelectDecal(int index);
    void SelectDetonator(int index);
    void NextFreeplay();
    void PreviousFreeplay();
    void OpenMenu(engine::SceneObject* menu);
    void CloseMenu(engine::SceneObject* menu);
    void OpenMissionScreen(engine::SceneObject* screen);
    void OpenScreen(engine::SceneObject* screen);
    void CloseScreen(engine::SceneObject* screen);
    void MissionLocked(engine::SceneObject* locker);
    void PlayMission(std::string mission);
    void PlayFreeplay();
    // Opens the training range: no mission and no pay, every target parked to try the drone on.
    void PlayTraining();
    void Exit();
    void AssignAfterDebrief();

    // ---- rewarded advertisements ----
    void AdWatchedWarhead(const std::string& warhead, int adsWatched, int adsToWatch);
    void AdWatchedSwitchblade(int adsWatched, int adsToWatch);
    void AdWatchedLancet(int adsWatched, int adsToWatch);
    void WatchedDoubleAd();
    void UnlockDecal(int decalNumber);
    void UnlockDetonator(int detonatorNumber);

    // ---- internal steps, public for the loadout and tests ----
    void FirstStartSteps();
    void LoadStoredProgress();
    void MissionDebrief();
    static float UpdateFillAmount(const std::vector<bool>& boolArray);
    static std::string UpdateMissionStatus(const std::vector<bool>& boolArray);
    void UnlockPurchasedWarheadKamikaze(int warheadIndex);
    void UnlockPurchasedWarheadBomber(int warheadIndex);
    void UnlockPurchasedWarheadLauncher(int warheadIndex);
    void UnlockPurchasedFirearm(int firearmIndex);
    void UnlockPurchasedSwitchblade();
    void UnlockPurchasedLancet();
    void DisableDroneTypeObjects();

    // ---- store operations ----
    void SaveKamikazeWarheadLockStatus(const std::vector<bool>& warheadStatus);
    void SaveBomberWarheadLockStatus(const std::vector<bool>& warheadStatus);
    void SaveLauncherWarheadLockStatus(const std::vector<bool>& warheadStatus);
    void SaveFirearmLockStatus(const std::vector<bool>& firearmStatus);
    void SaveDecalLockStatus(const std::vector<bool>& decalStatus);
    void SaveDetonatorLockStatus(const std::vector<bool>& detonatorStatus);
    std::vector<bool> LoadKamikazeWarheadLockStatus();
    std::vector<bool> LoadBomberWarheadLockStatus();
    std::vector<bool> LoadLauncherWarheadLockStatus();
    std::vector<bool> LoadFirearmLockStatus();
    std::vector<bool> LoadDecalLockStatus();
    std::vector<bool> LoadDetonatorLockStatus();
    // 1-based item numbers.
    void UnlockKamikazeWarhead(int warheadNumber);
    void UnlockBomberWarhead(int warheadNumber);
    void UnlockLauncherWarhead(int warheadNumber);
    void UnlockFirearm(int firearmNumber);
    void SaveBoolArray(const std::string& key, const std::vector<bool>& boolArray);
    std::vector<bool> LoadBoolArray(const std::string& key, int length);
    void SaveMissionStatuses();
    void LoadMissionStatuses();

    static void Describe(engine::Describer<MenuManager>& d);

    // The four browsable armament classes, in the order the menu walks them.
    enum class ArmamentClass { Kamikaze = 0, Bomber = 1, Launcher = 2, Firearm = 3 };

private:
    ProgressStore Store() const;
    void ShowMoney();
    void StoreMoney();
    void RestartInsufficientFunds();
    void PurchaseArmament(ArmamentClass cls, int index);
    void UnlockPurchasedArmament(ArmamentClass cls, int index);
    void LoadClassLocks(ArmamentClass cls);
    void BrowseArmament(ArmamentClass cls, const std::string& direction);
    void OpenArmamentLockScreen(ArmamentClass cls);
    void WriteAdLabels(ArmamentClass cls);
    void WriteAdLabel(const char* item);
    void AdvanceAdCounter(const char* item, int adsWatched, int adsToWatch);
    void GiveCarrierLocks(ArmamentClass cls);
    void ShowUnavailable(const std::string& text);
    void TellSaveProblem();

    bool saveProblemTold_ = false;
};

}  // namespace game
