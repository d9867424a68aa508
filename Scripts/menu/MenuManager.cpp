/*
 * Runs the main menu: it loads the player's progress from the store, sells or rewards items, and
 * hands the choices to the scene loaded next. OnFirstFrame sets the order: seed a new store, find
 * the DataCarrier, load, apply the last mission's result, then draw. In the lock lists true means
 * locked, and an unlock has to reach the list, the armament entry, the carrier and the store. The
 * four armament classes share their code through tables of member pointers, so the many named
 * methods are thin wrappers around a few general ones.
 */
#include "Scripts/menu/MenuManager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "Scripts/menu/Menu.h"
#include "Scripts/menu/ProgressStore.h"
#include "Scripts/menu/WarheadMenu.h"
#include "Scripts/modes/DataCarrier.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/render/KeyframeAnimation.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

namespace {

using MM = MenuManager;
using ObjectHandle = MM::ObjectHandle;
using ObjectList = MM::ObjectList;

// The menu that Instance() hands out. It is a handle rather than a raw pointer, and OnCreated and
// OnDestroyed keep it up to date.
engine::Handle<MenuManager> g_instance;
// The carrier of the run whose player has been told that progress cannot be saved. The carrier lives as
// long as the run, so a return to the menu does not tell it again, and a new run has a new carrier.
engine::Handle<DataCarrier> g_toldSaveProblem;

// Takes an unwired or dead handle and does nothing, so callers can pass optional scene objects
// without a check.
void Show(const ObjectHandle& object, bool on) {
    if (auto* o = object.Get()) o->SetActive(on);
}

// Switches a whole group at once; an empty list does nothing.
void ShowAll(const ObjectList& objects, bool on) {
    for (const auto& o : objects)
        Show(o, on);
}

// Shows only element `index` of a list (nothing when it is out of range).
void ShowOnly(const ObjectList& objects, int index) {
    // Everything is hidden first, so an index outside the list ends with nothing showing rather
    // than with the old element left on.
    ShowAll(objects, false);
    if (index >= 0 && index < static_cast<int>(objects.size())) Show(objects[index], true);
}

// Bounds-checked list access: an index outside the list and a dead handle both give nullptr, so
// one null test at the call covers both. A list the scene wired too short is therefore skipped,
// not read past its end.
template <class T>
T* At(const std::vector<engine::Handle<T>>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index].Get() : nullptr;
}

// An index outside the list is ignored; the list is not grown to fit it.
void SetFlag(std::vector<bool>& flags, int index, bool value) {
    if (index >= 0 && index < static_cast<int>(flags.size())) flags[index] = value;
}

// What the menu keeps per browsable armament class.
struct ClassTable {
    // The fields are pointers to members, so one table row names where a class keeps its state and
    // `this->*t.entries` reaches it in the running menu. Entries carry the price and the isLocked
    // flag that purchases check.
    std::vector<engine::Handle<WarheadMenu>> MM::*entries;
    // The entry being browsed, which may be a locked one.
    int MM::*index;
    // The last unlocked entry that was browsed to; BrowseArmament leaves it alone on a locked one.
    int MM::*selected;
    // One picture per entry, matched by position; BrowseArmament and OnFirstFrame show the one at
    // the browsing index.
    ObjectList MM::*images;
    ObjectList MM::*models;
    // One lock object for the whole class, hidden by a purchase or a reward, as opposed to the
    // lock screen that belongs to a single entry.
    ObjectHandle MM::*lock;
    // The flags that are written to the store, by entry position, true for locked. They repeat the
    // isLocked flags of the entries, so the two have to change together.
    std::vector<bool> MM::*locks;
    // Store key of the lock list.
    const char* key;
    // Where the DataCarrier holds its copy of the lock list for the next scene.
    std::vector<bool> DataCarrier::*carrierLocks;
};

// The rows are picked by the numeric value of the class, so their order must follow the
// enumeration: kamikaze, bomber, launcher, firearm. The `cls` numbers 0 to 3 in kAdItems follow
// the same order. A row moved here without the others would mix up prices, locks and store keys
// between classes.
const ClassTable& TableOf(MM::ArmamentClass cls) {
    static const std::array<ClassTable, 4> tables{{
        {&MM::warheadKamikaze, &MM::warheadKamikazeIndex, &MM::selectedWarheadKamikaze,
         &MM::warheadKamikazeImage, &MM::warheadKamikazeModel, &MM::warheadKamikazeLock,
         &MM::kamikazeWarheadLockStatus, keys::KamikazeWarheadLockStatus,
         &DataCarrier::unlockedWarheadKamikaze},
        {&MM::warheadBomber, &MM::warheadBomberIndex, &MM::selectedWarheadBomber, &MM::warheadBomberImage,
         &MM::warheadBomberModel, &MM::warheadBomberLock, &MM::bomberWarheadLockStatus,
         keys::BomberWarheadLockStatus, &DataCarrier::unlockedWarheadBomber},
        {&MM::warheadLauncher, &MM::warheadLauncherIndex, &MM::selectedWarheadLauncher,
         &MM::warheadLauncherImage, &MM::warheadLauncherModel, &MM::warheadLauncherLock,
         &MM::launcherWarheadLockStatus, keys::LauncherWarheadLockStatus,
         &DataCarrier::unlockedWarheadLauncher},
        {&MM::warheadFirearm, &MM::warheadFirearmIndex, &MM::selectedWarheadFirearm, &MM::firearmImage,
         &MM::firearmModel, &MM::firearmLock, &MM::firearmLockStatus, keys::FirearmLockStatus,
         &DataCarrier::unlockedFirearm},
    }};
    // The table is static, so the reference stays valid for as long as the program runs. There is
    // no range check: a class without a row would read past the array.
    return tables[static_cast<size_t>(cls)];
}

// The menu builds four flags for every armament class, and for the detonators.
constexpr int kClassFlags = 4;

// One item that can be unlocked by rewarded advertisements. `cls` is -1 for the two loitering munitions.
struct AdItem {
    // The text FindAdItem compares, and the one AdWatchedWarhead receives from its caller.
    const char* name;
    // Store key of the watched counter.
    const char* key;
    // The counter of advertisements watched, and below it the number needed; the label shows them
    // as "1/3".
    int MM::*watched;
    int MM::*target;
    engine::Handle<engine::ui::TextLabel> MM::*label;
    // The price field of the menu, which OnFirstFrame copies into the armament entry. Rows with
    // `cls` -1 have no entry, and their purchase methods read the price field directly.
    int MM::*cost;
    // Class number as in TableOf, or -1, which sends the reward to the loitering munitions' own
    // unlock methods.
    int cls;
    // Position in the class's entry list. It has no meaning for a row with `cls` -1, where it is
    // just 0.
    int entry;
};

// In the order the menu writes their labels: kamikaze, bomber, launcher, the two drones, firearms.
const std::array<AdItem, 13> kAdItems{{
    {"TBG7V", "Ads_TBG7V", &MM::adsWatched_TBG7V, &MM::adsToWatch_TBG7V, &MM::ads_TBG7V, &MM::cost_TBG7V, 0,
     1},
    {"PG7VR", "Ads_PG7VR", &MM::adsWatched_PG7VR, &MM::adsToWatch_PG7VR, &MM::ads_PG7VR, &MM::cost_PG7VR, 0,
     2},
    {"OFG7", "Ads_OFG7", &MM::adsWatched_OFG7, &MM::adsToWatch_OFG7, &MM::ads_OFG7, &MM::cost_OFG7, 0, 3},
    {"RGD5", "Ads_RGD5", &MM::adsWatched_RGD5, &MM::adsToWatch_RGD5, &MM::ads_RGD5, &MM::cost_RGD5, 1, 1},
    {"RKG3", "Ads_RKG3", &MM::adsWatched_RKG3, &MM::adsToWatch_RKG3, &MM::ads_RKG3, &MM::cost_RKG3, 1, 2},
    {"SixtyMM", "Ads_SixtyMM", &MM::adsWatched_SixtyMM, &MM::adsToWatch_SixtyMM, &MM::ads_SixtyMM,
     &MM::cost_SixtyMM, 1, 3},
    {"RPG26", "Ads_RPG26", &MM::adsWatched_RPG26, &MM::adsToWatch_RPG26, &MM::ads_RPG26, &MM::cost_RPG26, 2,
     0},
    {"AT4", "Ads_AT4", &MM::adsWatched_AT4, &MM::adsToWatch_AT4, &MM::ads_AT4, &MM::cost_AT4, 2, 1},
    {"Switchblade", "Ads_Switchblade", &MM::adsWatched_Switchblade, &MM::adsToWatch_Switchblade,
     &MM::ads_Switchblade, &MM::cost_Switchblade, -1, 0},
    {"Lancet", "Ads_Lancet", &MM::adsWatched_Lancet, &MM::adsToWatch_Lancet, &MM::ads_Lancet,
     &MM::cost_Lancet, -1, 0},
    {"M870", "Ads_M870", &MM::adsWatched_M870, &MM::adsToWatch_M870, &MM::ads_M870, &MM::cost_M870, 3, 1},
    {"Saiga12", "Ads_Saiga12", &MM::adsWatched_Saiga12, &MM::adsToWatch_Saiga12, &MM::ads_Saiga12,
     &MM::cost_Saiga12, 3, 2},
    {"SA7", "Ads_SA7", &MM::adsWatched_SA7, &MM::adsToWatch_SA7, &MM::ads_SA7, &MM::cost_SA7, 3, 3},
}};

// Exact, case-sensitive match over the thirteen rows.
const AdItem* FindAdItem(const std::string& name) {
    for (const AdItem& item : kAdItems)
        if (name == item.name) return &item;
    // Callers must handle nullptr: an unknown name is a normal result here.
    return nullptr;
}

// Pairs a mission list of the menu with its store key, so saving and loading go through the same
// pairs.
struct MissionList {
    std::vector<bool> MM::*list;
    const char* key;
};

// The order matters to MissionDebrief, which finds a list by position: scene index 0 to 3 for the
// kamikaze lists, and 4 plus the scene index for the two bomber lists. A bomber mission with scene
// index 1 is thus row 5, bomberMissionsTwo.
const std::array<MissionList, 6> kMissionLists{{
    {&MM::kamikazeMissionsOne, keys::KamikazeMissionsOne},
    {&MM::kamikazeMissionsTwo, keys::KamikazeMissionsTwo},
    {&MM::kamikazeMissionsThree, keys::KamikazeMissionsThree},
    {&MM::kamikazeMissionsFour, keys::KamikazeMissionsFour},
    {&MM::bomberMissionsOne, keys::BomberMissionsOne},
    {&MM::bomberMissionsTwo, keys::BomberMissionsTwo},
}};

}  // namespace

// Gives nullptr before a menu exists, after it has gone, and while it is being destroyed, so
// callers have to check the result.
MenuManager* MenuManager::Instance() {
    MenuManager* live = g_instance.Get();
    return live && !live->IsDestroying() ? live : nullptr;
}

// The newest menu takes over the shared handle, even if an earlier one has not been destroyed yet.
void MenuManager::OnCreated() {
    g_instance = engine::HandleTo(this);
}

void MenuManager::OnDestroyed() {
    // Cleared only if it still points here. When a new menu was created before the old one went
    // away, the old one must not wipe the new one's handle.
    if (g_instance.Get() == this) g_instance.Reset();
}

// Built from the current runtime at each call, so the menu keeps no store object of its own.
ProgressStore MenuManager::Store() const {
    return ProgressStore::Of(GetRuntime());
}

void MenuManager::OnFirstFrame() {
    // Must run before LoadStoredProgress: on a first start it writes the scene's own lock lists,
    // and the loading below then reads them back.
    FirstStartSteps();
    // Found before loading, because the loading also copies the lock lists and the two drone locks
    // into the carrier.
    carrier = engine::HandleTo(DataCarrier::GetInstance());
    LoadStoredProgress();
    // Has to follow the loading. The stored mission lists replace the ones in memory, so an unlock
    // earned in the last mission would be lost if it were applied earlier. It also comes before
    // the mission counts are drawn, so they include that unlock.
    MissionDebrief();
    DataCarrier* c = carrier.Get();
    if (c) {
        // Set before TransferValues, so the carrier already knows this menu when it hands its
        // values over.
        c->MenuManager = engine::HandleTo(this);
        c->TransferValues();
        if (c->hasStats) Show(freeplayBrief, true);
    }
    // Shown only for a stored value of exactly 1; the flag is read here and not cleared.
    if (Store().Has(keys::MP_Round_Ended) && Store().GetInt(keys::MP_Round_Ended) == 1)
        Show(multiplayerBrief, true);
    ShowAll(warheadKamikazeImage, false);
    ShowMoney();
    for (int i = 0; i < 4; ++i) {
        const auto cls = static_cast<ArmamentClass>(i);
        const ClassTable& t = TableOf(cls);
        WriteAdLabels(cls);
        // The menu's price fields win over the price set on the entry itself. An entry with no row
        // in kAdItems, such as entry 0 of the kamikaze class, keeps its own cost.
        for (const AdItem& item : kAdItems)
            if (item.cls == i)
                if (WarheadMenu* e = At(this->*t.entries, item.entry)) e->cost = this->*item.cost;
        // Uses the browsing index the scene gives, which may stand on a locked entry.
        ShowOnly(this->*t.images, this->*t.index);
        // Follows the price copy, so the entry already holds its final cost when it resets its
        // values.
        if (WarheadMenu* e = At(this->*t.entries, this->*t.index)) e->ResetValues();
        // The two loitering munitions' labels come between the launcher and the firearm classes.
        if (cls == ArmamentClass::Launcher) {
            WriteAdLabel("Switchblade");
            WriteAdLabel("Lancet");
        }
    }
    // Pointers to the live lists, in the order of the menu's fill images and status labels.
    // Element i of the images, the labels and this array belong together.
    const std::vector<bool>* kamikazeLists[] = {&kamikazeMissionsOne, &kamikazeMissionsTwo,
                                                &kamikazeMissionsThree, &kamikazeMissionsFour};
    const std::vector<bool>* bomberLists[] = {&bomberMissionsOne, &bomberMissionsTwo};
    for (int i = 0; i < 4; ++i) {
        // At() lets the scene wire fewer images or labels than there are lists.
        if (auto* image = At(kamikazeFillAmount, i))
            image->SetFillAmount(UpdateFillAmount(*kamikazeLists[i]));
        if (auto* label = At(kamikazeMissionStatus, i))
            label->SetText(UpdateMissionStatus(*kamikazeLists[i]));
    }
    for (int i = 0; i < 2; ++i) {
        if (auto* image = At(bomberFillAmount, i)) image->SetFillAmount(UpdateFillAmount(*bomberLists[i]));
        if (auto* label = At(bomberMissionStatus, i)) label->SetText(UpdateMissionStatus(*bomberLists[i]));
    }
    // Last, so a save that failed during the steps above is reported in the same frame.
    TellSaveProblem();
}

void MenuManager::OnFrame() {
    // A save can fail at any time: a purchase, the settings, the scene before.
    TellSaveProblem();
}

void MenuManager::TellSaveProblem() {
    // Ends the frame-by-frame check once this menu has dealt with the matter, so the store is not
    // asked again.
    if (saveProblemTold_) return;
    DataCarrier* c = carrier.Get();
    // An earlier menu of the same run has already told the player, so this one just marks the
    // matter as done.
    if (c && g_toldSaveProblem.Get() == c) {
        saveProblemTold_ = true;
        return;
    }
    std::optional<std::string> problem = Store().SaveProblem();
    // Nothing is marked here, so the check goes on in the next frame and a later failure is still
    // reported.
    if (!problem) return;
    saveProblemTold_ = true;
    // Without a carrier there is nothing to remember the run by, and a later menu would tell the
    // player once more.
    if (c) g_toldSaveProblem = engine::HandleTo(c);
    if (auto* label = saveProblemText.Get()) label->SetText("Progress cannot be saved: " + *problem + ".");
    // The message is shown even when its text label is not wired.
    Show(saveProblemMessage, true);
}

// Each block asks whether its key exists and writes it in the same go, so it runs once per store.
// The stored value plays no part: FirstTimeOpening is stored as 0 and still counts as done.
void MenuManager::FirstStartSteps() {
    ProgressStore store = Store();
    if (!store.Has(keys::AdProviderIndex)) store.SetInt(keys::AdProviderIndex, 0);
    if (!store.Has(keys::FirstTimeOpening)) {
        store.SetInt(keys::FirstTimeOpening, 0);
        store.Flush();
        // Seeds the store with the lists set in the scene, so the later loads find a list for
        // every class, the decals, the detonators and the missions.
        SaveDecalLockStatus(decal);
        SaveDetonatorLockStatus(detonator);
        SaveKamikazeWarheadLockStatus(kamikazeWarheadLockStatus);
        SaveBomberWarheadLockStatus(bomberWarheadLockStatus);
        SaveLauncherWarheadLockStatus(launcherWarheadLockStatus);
        SaveFirearmLockStatus(firearmLockStatus);
        SaveMissionStatuses();
    }
    if (!store.Has(keys::ApologyShown)) {
        store.SetInt(keys::ApologyShown, 1);
        store.Flush();
        Show(apologyMessage, true);
    }
    // Has its own key, so it also runs for a store that already went through the first start.
    // There the scene's decal list takes the place of the stored one, before LoadStoredProgress
    // reads it.
    if (!store.Has(keys::NewDecalsSaved)) {
        store.SetInt(keys::NewDecalsSaved, 1);
        store.Flush();
        SaveDecalLockStatus(decal);
    }
}

void MenuManager::LoadStoredProgress() {
    ProgressStore store = Store();
    // A stored balance replaces the scene's starting amount; without one that amount is kept. The
    // line below writes the result back, so the key exists from here on.
    if (store.Has(keys::Money)) Money = store.GetInt(keys::Money);
    store.SetInt(keys::Money, Money);
    if (store.Has(keys::Callsign))
        if (auto* field = callsign.Get()) field->SetText(store.GetString(keys::Callsign));
    // Leaves out the two loitering munitions, whose counters are read further down next to their
    // purchase flags.
    for (const AdItem& item : kAdItems)
        if (item.cls >= 0 && store.Has(item.key)) this->*item.watched = store.GetInt(item.key);

    LoadClassLocks(ArmamentClass::Kamikaze);
    LoadClassLocks(ArmamentClass::Bomber);
    LoadClassLocks(ArmamentClass::Launcher);

    // The flag is stored as 0 when absent, so a later read finds a real value. A stored 1 goes
    // through the same unlock method as a new purchase, which hides the lock and the purchase
    // screen; it writes the 1 again, which changes nothing.
    if (!store.Has(keys::SwitchbladePurchased)) store.SetInt(keys::SwitchbladePurchased, 0);
    if (store.GetInt(keys::SwitchbladePurchased) == 1) UnlockPurchasedSwitchblade();
    if (store.Has("Ads_Switchblade")) adsWatched_Switchblade = store.GetInt("Ads_Switchblade");
    if (!store.Has(keys::LancetPurchased)) store.SetInt(keys::LancetPurchased, 0);
    if (store.GetInt(keys::LancetPurchased) == 1) UnlockPurchasedLancet();
    if (store.Has("Ads_Lancet")) adsWatched_Lancet = store.GetInt("Ads_Lancet");
    if (DataCarrier* c = carrier.Get()) {
        // Written for both outcomes. The unlock method above clears the carrier's flag only for an
        // owned drone, so a locked one has to be stated here.
        c->lockedSwitchblade = !switchbladePurchased;
        c->lockedLancet = !lancetPurchased;
    }

    LoadClassLocks(ArmamentClass::Firearm);

    if (store.Has(keys::DecalLockStatus)) {
        // The length of the list in memory decides how many flags are read, so `decal` must still
        // have its scene size at this point.
        decal = LoadDecalLockStatus();
        // Flags and advertisement screens are matched by position, and the shorter list ends the
        // loop.
        for (size_t i = 0; i < decal.size() && i < decalAdScreens.size(); ++i)
            if (!decal[i]) Show(decalAdScreens[i], false);
    } else {
        SaveDecalLockStatus(decal);
    }
    // Decal numbers start at 1, and 1 is taken when nothing was chosen yet. SelectDecal stores the
    // number it is given, so the default becomes the stored choice.
    SelectDecal(store.Has(keys::DecalSelected) ? store.GetInt(keys::DecalSelected) : 1);

    if (store.Has(keys::DetonatorLockStatus)) detonator = LoadDetonatorLockStatus();
    if (store.Has(keys::DetonatorSelected)) {
        detonatorSelected = store.GetInt(keys::DetonatorSelected);
        // The flags count from 0 and the detonator numbers from 1: flag 2 belongs to detonator 3
        // and flag 3 to detonator 4. The size checks cover a list that is shorter than that.
        if (detonator.size() > 2 && !detonator[2]) Show(detonator3AdScreen, false);
        if (detonator.size() > 3 && !detonator[3]) Show(detonator4AdScreen, false);
    } else {
        detonatorSelected = 1;
    }
    // Runs after the choice is settled, since it both lights the picture and stores the number.
    SelectDetonator(detonatorSelected);

    LoadMissionStatuses();
}

// Brings one class from the store into the three places that hold its locks: the menu's list, the
// entries and the carrier.
void MenuManager::LoadClassLocks(ArmamentClass cls) {
    const ClassTable& t = TableOf(cls);
    std::vector<bool>& locks = this->*t.locks;
    // With no stored list the scene's flags stay in force.
    if (Store().Has(t.key)) locks = Store().LoadLocks(t.key, kClassFlags);
    const auto& entries = this->*t.entries;
    // Stops at the shorter list: with five entries and four flags the fifth entry keeps the lock
    // state the scene gave it.
    for (size_t i = 0; i < entries.size() && i < locks.size(); ++i)
        if (WarheadMenu* e = entries[i].Get()) e->isLocked = locks[i];
    GiveCarrierLocks(cls);
}

// The carrier gets its own copy of the whole list, so a later change to the menu's list does not
// reach it by itself. Code that changes a lock list calls this afterwards if the next scene has to
// see it.
void MenuManager::GiveCarrierLocks(ArmamentClass cls) {
    const ClassTable& t = TableOf(cls);
    if (DataCarrier* c = carrier.Get()) c->*t.carrierLocks = this->*t.locks;
}

// Turns the result the carrier brought back into the debriefing text and, after a success, the
// next mission's unlock. A status other than the three below leaves the screen as it was.
void MenuManager::MissionDebrief() {
    DataCarrier* c = carrier.Get();
    if (!c) return;
    const std::string& status = c->missionStatus;
    // Mission indexes count from 0 and the text from 1: index 2 reads "MISSION 3". The widening
    // comes before the addition, so the largest int cannot overflow.
    const std::string number = engine::FormatInt(static_cast<long long>(c->missionIndex) + 1);
    if (status == "SUCCESS") {
        Show(freeplayBrief, true);
        std::vector<std::vector<bool>*> picked;
        // The range checks guard the fixed-size table; a scene index outside them unlocks nothing,
        // though the success text still appears.
        if (c->isMission && c->sceneIndex >= 0 && c->sceneIndex < 4)
            picked.push_back(&(this->*kMissionLists[c->sceneIndex].list));
        // Tested apart from the case above, so a carrier with both flags set unlocks a mission in
        // both lists.
        if (c->isDropMission && (c->sceneIndex == 0 || c->sceneIndex == 1))
            picked.push_back(&(this->*kMissionLists[4 + c->sceneIndex].list));
        for (std::vector<bool>* list : picked) {
            const long long next = static_cast<long long>(c->missionIndex) + 1;
            // Winning mission index 2 clears flag 3, which opens the fourth mission. After the
            // last mission of a list the index equals its size and nothing is opened.
            if (next >= 0 && next < static_cast<long long>(list->size())) (*list)[next] = false;
        }
        if (auto* label = missionStatusText.Get()) label->SetText("MISSION " + number + " ACCOMPLISHED");
        SaveKamikazeWarheadLockStatus(kamikazeWarheadLockStatus);
        SaveBomberWarheadLockStatus(bomberWarheadLockStatus);
        SaveLauncherWarheadLockStatus(launcherWarheadLockStatus);
        // Stored before the flush below, so the new unlock is part of what is written.
        SaveMissionStatuses();
        Store().Flush();
    } else if (status == "FAILURE") {
        // A failed mission changes no lock, so nothing is saved here.
        Show(freeplayBrief, true);
        if (auto* label = missionStatusText.Get()) label->SetText("MISSION " + number + " FAILED");
    } else if (status == "FREEPLAY") {
        Show(freeplayBrief, true);
        if (auto* label = missionStatusText.Get()) label->SetText("FREEPLAY");
    }
}

float MenuManager::UpdateFillAmount(const std::vector<bool>& boolArray) {
    // Avoids dividing zero by zero, which would give the image a fill that is not a number.
    if (boolArray.empty()) return 0;
    // A flag of false is an unlocked mission, so false is what gets counted: 4 of them among 10
    // flags give a fill of 0.4.
    const auto unlocked = std::count(boolArray.begin(), boolArray.end(), false);
    return static_cast<float>(unlocked) / static_cast<float>(boolArray.size());
}

// The same count as UpdateFillAmount, written as text: 4 open missions of 10 give "4/10", and an
// empty list gives "0/0".
std::string MenuManager::UpdateMissionStatus(const std::vector<bool>& boolArray) {
    const auto unlocked = std::count(boolArray.begin(), boolArray.end(), false);
    return engine::FormatInt(unlocked) + "/" + engine::FormatInt(static_cast<long long>(boolArray.size()));
}

// ---- money ----

void MenuManager::ShowMoney() {
    if (auto* label = moneyRef.Get()) label->SetText(engine::FormatInt(Money));
}

// Flushes at once, so a changed balance does not wait for some later write.
void MenuManager::StoreMoney() {
    ProgressStore store = Store();
    store.SetInt(keys::Money, Money);
    store.Flush();
}

void MenuManager::RestartInsufficientFunds() {
    // Switched off and on again so its appearance plays from the start.
    if (auto* panel = insufficientFunds.Get()) {
        panel->SetActive(false);
        panel->SetActive(true);
    }
}

// Pays out the mission's earnings. MoneyInTransit is set to zero afterwards, so a second call adds
// nothing, and neither does WatchedDoubleAd after this one.
void MenuManager::AssignAfterDebrief() {
    Money += MoneyInTransit;
    ShowMoney();
    StoreMoney();
    MoneyInTransit = 0;
    // Comes after the payout, so the carrier's result of the last scene is dropped once the menu
    // has used it.
    if (DataCarrier* c = carrier.Get()) c->ResetValues();
}

void MenuManager::WatchedDoubleAd() {
    // Takes the place of AssignAfterDebrief rather than adding to it: 150 in transit adds 300 in
    // all. Whichever of the two runs first empties MoneyInTransit for the other.
    Money += 2 * MoneyInTransit;
    Show(freeplayBrief, false);
    ShowMoney();
    StoreMoney();
    MoneyInTransit = 0;
    if (DataCarrier* c = carrier.Get()) c->ResetValues();
}

// ---- purchases ----

void MenuManager::PurchaseArmament(ArmamentClass cls, int index) {
    // One sale for all four classes. The checks come first, so a refused purchase changes neither
    // the money nor a lock.
    const ClassTable& t = TableOf(cls);
    WarheadMenu* entry = At(this->*t.entries, index);
    // An item already owned is not sold twice (a second tap before its screen has gone).
    if (!entry || !entry->isLocked) return;
    // Having exactly the price is enough.
    if (Money < entry->cost) {
        RestartInsufficientFunds();
        return;
    }
    // Has to come before the loop below, which rebuilds the lock list from the isLocked flags of
    // the entries and would otherwise store the item as locked.
    entry->isLocked = false;
    Show(entry->lockScreen, false);
    Show(this->*t.lock, false);
    std::vector<bool>& locks = this->*t.locks;
    const auto& entries = this->*t.entries;
    // Makes room for a flag per entry. Added flags start as false and then take the state of their
    // entry.
    if (locks.size() < entries.size()) locks.resize(entries.size(), false);
    // The whole list is copied, not just the bought item, so the flags agree with the entries. A
    // dead entry leaves its flag as it was.
    for (size_t i = 0; i < entries.size(); ++i)
        if (WarheadMenu* e = entries[i].Get()) locks[i] = e->isLocked;
    // After the loop, so the carrier's copy includes the new item.
    GiveCarrierLocks(cls);
    Money -= entry->cost;
    ShowMoney();
    StoreMoney();
    Store().SaveLocks(t.key, locks);
}

// The class-specific forms exist for the buttons: a bound method takes one argument at most, so
// the class is fixed here and the button supplies the index.
void MenuManager::PurchaseWarheadKamikaze(int warheadIndex) {
    PurchaseArmament(ArmamentClass::Kamikaze, warheadIndex);
}
void MenuManager::PurchaseWarheadBomber(int warheadIndex) {
    PurchaseArmament(ArmamentClass::Bomber, warheadIndex);
}
void MenuManager::PurchaseWarheadLauncher(int warheadIndex) {
    PurchaseArmament(ArmamentClass::Launcher, warheadIndex);
}
void MenuManager::PurchaseFirearm(int firearmIndex) {
    PurchaseArmament(ArmamentClass::Firearm, firearmIndex);
}

// The loitering munitions have no armament entry, so the price and the owned flag come from the
// menu's own fields. The owned check keeps a second tap from charging again.
void MenuManager::PurchaseSwitchblade() {
    if (switchbladePurchased) return;
    if (Money < cost_Switchblade) {
        RestartInsufficientFunds();
        return;
    }
    // Taken off before the unlock, and written to the store after it by StoreMoney.
    Money -= cost_Switchblade;
    ShowMoney();
    UnlockPurchasedSwitchblade();
    StoreMoney();
}

// Follows the same steps as PurchaseSwitchblade, with its own price, flag and lock objects.
void MenuManager::PurchaseLancet() {
    if (lancetPurchased) return;
    if (Money < cost_Lancet) {
        RestartInsufficientFunds();
        return;
    }
    Money -= cost_Lancet;
    ShowMoney();
    UnlockPurchasedLancet();
    StoreMoney();
}

// The unlock without payment, used by the advertisement rewards. Unlike PurchaseArmament it
// changes just the flag at `index` and does not rebuild the list from the entries, and it does not
// touch the money.
void MenuManager::UnlockPurchasedArmament(ArmamentClass cls, int index) {
    const ClassTable& t = TableOf(cls);
    std::vector<bool>& locks = this->*t.locks;
    // Flag and entry are both set, since purchases look at the entry while the store and the
    // carrier take the list.
    SetFlag(locks, index, false);
    if (WarheadMenu* e = At(this->*t.entries, index)) {
        e->isLocked = false;
        Show(e->lockScreen, false);
    }
    Show(this->*t.lock, false);
    // The next scene must see the unlock, not the list the menu started with.
    GiveCarrierLocks(cls);
    Store().SaveLocks(t.key, locks);
}

void MenuManager::UnlockPurchasedWarheadKamikaze(int warheadIndex) {
    UnlockPurchasedArmament(ArmamentClass::Kamikaze, warheadIndex);
}
void MenuManager::UnlockPurchasedWarheadBomber(int warheadIndex) {
    UnlockPurchasedArmament(ArmamentClass::Bomber, warheadIndex);
}
void MenuManager::UnlockPurchasedWarheadLauncher(int warheadIndex) {
    UnlockPurchasedArmament(ArmamentClass::Launcher, warheadIndex);
}
void MenuManager::UnlockPurchasedFirearm(int firearmIndex) {
    UnlockPurchasedArmament(ArmamentClass::Firearm, firearmIndex);
}

// Shared by purchase, reward and loading, so it must be harmless to run again: it sets fixed
// values and hides objects that may already be hidden.
void MenuManager::UnlockPurchasedSwitchblade() {
    switchbladePurchased = true;
    Show(switchbladeLock, false);
    Show(switchbladePurchaseScreen, false);
    // The carrier is missing when the menu runs without one; the flag and the store are still
    // updated.
    if (DataCarrier* c = carrier.Get()) c->lockedSwitchblade = false;
    ProgressStore store = Store();
    store.SetInt(keys::SwitchbladePurchased, 1);
    store.Flush();
}

// The counterpart of UnlockPurchasedSwitchblade; a change to the order or the stored value there
// belongs here as well.
void MenuManager::UnlockPurchasedLancet() {
    lancetPurchased = true;
    Show(lancetLock, false);
    Show(lancetPurchaseScreen, false);
    if (DataCarrier* c = carrier.Get()) c->lockedLancet = false;
    ProgressStore store = Store();
    store.SetInt(keys::LancetPurchased, 1);
    store.Flush();
}

// ---- rewarded advertisements ----

void MenuManager::WriteAdLabel(const char* item) {
    // An unknown name writes nothing.
    const AdItem* a = FindAdItem(item);
    if (!a) return;
    if (auto* label = (this->*a->label).Get())
        label->SetText(engine::FormatInt(this->*a->watched) + "/" + engine::FormatInt(this->*a->target));
}

// Picks the rows by class number, so rows with `cls` -1 are not reached and OnFirstFrame writes
// those two labels by name.
void MenuManager::WriteAdLabels(ArmamentClass cls) {
    for (const AdItem& item : kAdItems)
        if (item.cls == static_cast<int>(cls)) WriteAdLabel(item.name);
}

// Counts one finished advertisement or, with the last one, unlocks the item. The caller passes the
// count so far and the number needed; these, not the menu's fields, decide the outcome.
void MenuManager::AdvanceAdCounter(const char* name, int adsWatched, int adsToWatch) {
    const AdItem* item = FindAdItem(name);
    if (!item) return;
    int counter = adsWatched;
    // The advertisement just watched is the `+ 1`. With 3 needed, a count of 0 becomes 1 and 1
    // becomes 2; at 2 the test fails and the item is unlocked, with the counter left at 2.
    if (adsWatched + 1 < adsToWatch) {
        counter = adsWatched + 1;
    } else if (item->cls >= 0) {
        UnlockPurchasedArmament(static_cast<ArmamentClass>(item->cls), item->entry);
    } else if (std::strcmp(item->name, "Switchblade") == 0) {
        UnlockPurchasedSwitchblade();
    } else {
        UnlockPurchasedLancet();
    }
    // Store, label and field all receive the same value, so the next WriteAdLabel shows what was
    // stored.
    Store().SetInt(item->key, counter);
    if (auto* label = (this->*item->label).Get())
        label->SetText(engine::FormatInt(counter) + "/" + engine::FormatInt(adsToWatch));
    this->*item->watched = counter;
}

void MenuManager::AdWatchedWarhead(const std::string& warhead, int adsWatched, int adsToWatch) {
    const AdItem* item = FindAdItem(warhead);
    // The two loitering munitions are in the table but belong to no class; they have their own
    // methods below and are refused here.
    if (!item || item->cls < 0) {
        engine::log::Warning("MenuManager: no armament item named \"" + warhead + "\" to reward");
        return;
    }
    AdvanceAdCounter(item->name, adsWatched, adsToWatch);
}

// Takes no item name, since the item is fixed; the counting is the same as for armament.
void MenuManager::AdWatchedSwitchblade(int adsWatched, int adsToWatch) {
    AdvanceAdCounter("Switchblade", adsWatched, adsToWatch);
}

void MenuManager::AdWatchedLancet(int adsWatched, int adsToWatch) {
    AdvanceAdCounter("Lancet", adsWatched, adsToWatch);
}

void MenuManager::UnlockDecal(int decalNumber) {
    // The store is changed first and the list is then read back from it, so memory follows what
    // was stored.
    Store().UnlockNumber(keys::DecalLockStatus, decalNumber);
    decal = LoadDecalLockStatus();
    // An unlocked decal is also put on at once, which stores it as the chosen one.
    SelectDecal(decalNumber);
}

// The same sequence as UnlockDecal: store, read back, select.
void MenuManager::UnlockDetonator(int detonatorNumber) {
    Store().UnlockNumber(keys::DetonatorLockStatus, detonatorNumber);
    detonator = LoadDetonatorLockStatus();
    SelectDetonator(detonatorNumber);
}

// ---- lock screens and browsing ----

void MenuManager::OpenArmamentLockScreen(ArmamentClass cls) {
    // Opens the screen of the entry being browsed, which can differ from the selected one, since a
    // locked entry is not selected.
    const ClassTable& t = TableOf(cls);
    if (WarheadMenu* e = At(this->*t.entries, this->*t.index)) Show(e->lockScreen, true);
}

void MenuManager::OpenKamikazeLockScreen() {
    OpenArmamentLockScreen(ArmamentClass::Kamikaze);
}
void MenuManager::OpenBomberLockScreen() {
    OpenArmamentLockScreen(ArmamentClass::Bomber);
}
void MenuManager::OpenLauncherLockScreen() {
    OpenArmamentLockScreen(ArmamentClass::Launcher);
}
void MenuManager::OpenFirearmLockScreen() {
    OpenArmamentLockScreen(ArmamentClass::Firearm);
}
// Here the lock object is itself the screen, and UnlockPurchasedSwitchblade hides it again.
void MenuManager::OpenSwitchbladeLockScreen() {
    Show(switchbladeLock, true);
}
void MenuManager::OpenLancetLockScreen() {
    Show(lancetLock, true);
}

// Steps through one class without wrapping round: with four entries, "Right" at index 3 stays at
// 3. Another direction text moves nothing and just redraws the current entry.
void MenuManager::BrowseArmament(ArmamentClass cls, const std::string& direction) {
    const ClassTable& t = TableOf(cls);
    int& index = this->*t.index;
    // For an empty class this is -1, so "Right" cannot move the index off its place.
    const int last = static_cast<int>((this->*t.entries).size()) - 1;
    if (direction == "Right" && index < last) ++index;
    if (direction == "Left" && index > 0) --index;
    ShowAll(this->*t.images, false);
    // Models are hidden by browsing and not shown again here; ShowOnly brings back the picture
    // alone.
    ShowAll(this->*t.models, false);
    ShowOnly(this->*t.images, index);
    WarheadMenu* e = At(this->*t.entries, index);
    // A locked entry can be looked at but does not become the choice, so the last unlocked one
    // stays selected.
    if (e && !e->isLocked) this->*t.selected = index;
    // Done for locked entries too, as the player compares them before buying.
    if (e) e->ResetValues();
}

void MenuManager::KamikazeWarheadSelector(std::string direction) {
    BrowseArmament(ArmamentClass::Kamikaze, direction);
}
void MenuManager::BomberWarheadSelector(std::string direction) {
    BrowseArmament(ArmamentClass::Bomber, direction);
}
void MenuManager::LauncherWarheadSelector(std::string direction) {
    BrowseArmament(ArmamentClass::Launcher, direction);
}
void MenuManager::FirearmSelector(std::string direction) {
    BrowseArmament(ArmamentClass::Firearm, direction);
}

// Clears the four type flags and hides the five groups, so SwitchDroneType can start from an empty
// display.
void MenuManager::DisableDroneTypeObjects() {
    isKamikaze = isBomber = isLauncher = isSoldier = false;
    for (const ObjectList* group :
         {&kamikazeObjects, &bomberObjects, &launcherObjects, &switchbladeObjects, &lancetObjects})
        ShowAll(*group, false);
}

// Takes "+" or "-"; other text returns before anything is hidden, so the display stays as it is.
void MenuManager::SwitchDroneType(std::string direction) {
    if (direction == "+")
        ++droneTypeIndex;
    else if (direction == "-")
        --droneTypeIndex;
    else
        return;
    // Wraps at both ends over the five types: 4 and "+" gives 0, 0 and "-" gives 4. The index must
    // be back in range before it picks a group below.
    if (droneTypeIndex > 4) droneTypeIndex = 0;
    if (droneTypeIndex < 0) droneTypeIndex = 4;
    DisableDroneTypeObjects();
    // The order here gives droneTypeIndex its meaning, together with the flags set below.
    const ObjectList* groups[] = {&kamikazeObjects, &bomberObjects, &launcherObjects, &switchbladeObjects,
                                  &lancetObjects};
    ShowAll(*groups[droneTypeIndex], true);
    // There are fewer flags than types: indexes 2, 3 and 4 all set isLauncher, so telling the two
    // loitering munitions apart takes droneTypeIndex.
    if (droneTypeIndex == 0)
        isKamikaze = true;
    else if (droneTypeIndex == 1)
        isBomber = true;
    else
        isLauncher = true;
}

void MenuManager::MissionTypeChanger(std::string mission) {
    // Unknown text is dropped here, because the next lines would otherwise read it as a bomber
    // choice.
    if (mission != "Kamikaze" && mission != "Bomber") return;
    isKamikazeMission = mission == "Kamikaze";
    // Derived from the other flag, so exactly one of the two is set and one group is shown.
    isBomberMission = !isKamikazeMission;
    ShowAll(kamikazeObjectsMission, isKamikazeMission);
    ShowAll(bomberObjectsMission, isBomberMission);
}

// The number starts at 1, so decal 1 lights picture 0. Whether the decal is unlocked is not
// checked; that is up to the caller.
void MenuManager::SelectDecal(int index) {
    ShowAll(decalSelectionImage, false);
    decalSelected = index;
    // A number outside the pictures lights none, but it is still kept and stored.
    if (index >= 1 && index <= static_cast<int>(decalSelectionImage.size()))
        Show(decalSelectionImage[index - 1], true);
    Store().SetInt(keys::DecalSelected, index);
}

// Numbers work as in SelectDecal. DetonatorEnabling.h describes how a drone uses the stored
// number: 1 is its default detonator, and from 2 on an extra model.
void MenuManager::SelectDetonator(int index) {
    ShowAll(detonatorSelectionImage, false);
    detonatorSelected = index;
    if (index >= 1 && index <= static_cast<int>(detonatorSelectionImage.size()))
        Show(detonatorSelectionImage[index - 1], true);
    Store().SetInt(keys::DetonatorSelected, index);
}

void MenuManager::NextFreeplay() {
    // There are two pages, index 0 and 1, so this moves from the first only; on the second it does
    // nothing and the pages do not wrap.
    if (freeplayMapIndex != 0) return;
    ShowAll(freeplayMap1, false);
    ShowAll(freeplayMap2, true);
    freeplayMapIndex = 1;
}

void MenuManager::PreviousFreeplay() {
    if (freeplayMapIndex != 1) return;
    ShowAll(freeplayMap1, true);
    ShowAll(freeplayMap2, false);
    freeplayMapIndex = 0;
}

// ---- navigation ----

void MenuManager::OpenMenu(engine::SceneObject* menu) {
    // Closes the open panels first, so that one panel of `menus` shows at a time. The `open` flag
    // decides which ones need closing.
    for (const auto& m : menus)
        if (Menu* panel = m.Get(); panel && panel->open) panel->Close();
    // A null menu therefore means: close what is open and show nothing new.
    if (!menu) return;
    // An object without a Menu component is simply switched on. It has no `open` flag, so the loop
    // above will not close it later and CloseMenu has to.
    if (Menu* panel = menu->Get<Menu>())
        panel->Open();
    else
        menu->SetActive(true);
}

// Mirrors OpenMenu: through the Menu component where there is one, so its `open` flag stays right,
// and by switching the object off where there is none.
void MenuManager::CloseMenu(engine::SceneObject* menu) {
    if (!menu) return;
    if (Menu* panel = menu->Get<Menu>())
        panel->Close();
    else
        menu->SetActive(false);
}

void MenuManager::OpenMissionScreen(engine::SceneObject* screen) {
    // Mission screens replace one another, unlike those of OpenScreen below, which leaves the
    // others as they are.
    ShowAll(missionScreens, false);
    if (screen) screen->SetActive(true);
}

// Leaves other screens open, so it suits a pop-up over the current panel.
void MenuManager::OpenScreen(engine::SceneObject* screen) {
    if (screen) screen->SetActive(true);
}

void MenuManager::CloseScreen(engine::SceneObject* screen) {
    if (screen) screen->SetActive(false);
}

// Takes the lock's animation back to its start when a locked mission is tapped; an object without
// an animation is left alone.
void MenuManager::MissionLocked(engine::SceneObject* locker) {
    if (!locker) return;
    if (auto* animation = locker->Get<engine::render::KeyframeAnimation>()) {
        animation->Stop();
        animation->Rewind();
    }
}

// Logs first, so the reason is on record even when the scene has no message label.
void MenuManager::ShowUnavailable(const std::string& text) {
    engine::log::Warning("MenuManager: " + text);
    if (auto* label = unavailableMessage.Get()) {
        label->SetText(text);
        // The label's own object is switched on after its text is set, so an old message does not
        // appear.
        label->Object().SetActive(true);
    }
}

void MenuManager::PlayMission(std::string mission) {
    // Guards against a second tap while the scene is loading. Nothing in this class clears the
    // flag again.
    if (missionCalled) return;
    // A mission whose scene is not in this build keeps the menu usable instead of failing the load.
    if (!GetRuntime().Content().HasScene(mission)) {
        ShowUnavailable("THIS MISSION IS NOT AVAILABLE YET");
        return;
    }
    // Set after the scene check, so a mission that is not available does not block the next
    // attempt.
    missionCalled = true;
    // With no callsign field wired the text is empty, and the empty text is what gets stored.
    const std::string text = callsign ? callsign->text : std::string();
    // The next scene gets the name through the carrier; the store keeps it for LoadStoredProgress
    // at the next menu.
    if (DataCarrier* c = carrier.Get()) c->callsign = text;
    Store().SetString(keys::Callsign, text);
    GetRuntime().LoadScene(mission);
}

void MenuManager::PlayFreeplay() {
    if (freeplayCalled) return;
    if (!GetRuntime().Content().HasScene(freeplayScene)) {
        ShowUnavailable("FREE PLAY IS NOT AVAILABLE YET");
        return;
    }
    freeplayCalled = true;
    const std::string text = callsign ? callsign->text : std::string();
    if (DataCarrier* c = carrier.Get()) c->callsign = text;
    GetRuntime().LoadSceneInBackground(freeplayScene);
    Store().SetString(keys::Callsign, text);
}

void MenuManager::PlayTraining() {
    // Looks at both flags, so training does not start on top of a mission or free play that is
    // already loading.
    if (freeplayCalled || missionCalled) return;
    if (!GetRuntime().Content().HasScene(trainingScene)) {
        ShowUnavailable("THE TRAINING RANGE IS NOT AVAILABLE");
        return;
    }
    missionCalled = true;  // one scene load at a time, as for missions
    const std::string text = callsign ? callsign->text : std::string();
    if (DataCarrier* c = carrier.Get()) c->callsign = text;
    Store().SetString(keys::Callsign, text);
    GetRuntime().LoadSceneInBackground(trainingScene);
}

void MenuManager::Exit() {
    GetRuntime().RequestQuit();
}

// ---- store operations ----

void MenuManager::SaveKamikazeWarheadLockStatus(const std::vector<bool>& warheadStatus) {
    // These savers write the list they are given, not the menu's own, and leave the list in memory
    // as it is. FirstStartSteps and MissionDebrief pass the menu's lists.
    Store().SaveLocks(keys::KamikazeWarheadLockStatus, warheadStatus);
}
void MenuManager::SaveBomberWarheadLockStatus(const std::vector<bool>& warheadStatus) {
    Store().SaveLocks(keys::BomberWarheadLockStatus, warheadStatus);
}
void MenuManager::SaveLauncherWarheadLockStatus(const std::vector<bool>& warheadStatus) {
    Store().SaveLocks(keys::LauncherWarheadLockStatus, warheadStatus);
}
void MenuManager::SaveFirearmLockStatus(const std::vector<bool>& firearmStatus) {
    Store().SaveLocks(keys::FirearmLockStatus, firearmStatus);
}
void MenuManager::SaveDecalLockStatus(const std::vector<bool>& decalStatus) {
    Store().SaveLocks(keys::DecalLockStatus, decalStatus);
}
void MenuManager::SaveDetonatorLockStatus(const std::vector<bool>& detonatorStatus) {
    Store().SaveLocks(keys::DetonatorLockStatus, detonatorStatus);
}

std::vector<bool> MenuManager::LoadKamikazeWarheadLockStatus() {
    // These loaders return the stored flags and change nothing; the caller puts them into the
    // menu's list.
    return Store().LoadLocks(keys::KamikazeWarheadLockStatus, kClassFlags);
}
std::vector<bool> MenuManager::LoadBomberWarheadLockStatus() {
    return Store().LoadLocks(keys::BomberWarheadLockStatus, kClassFlags);
}
std::vector<bool> MenuManager::LoadLauncherWarheadLockStatus() {
    return Store().LoadLocks(keys::LauncherWarheadLockStatus, kClassFlags);
}
std::vector<bool> MenuManager::LoadFirearmLockStatus() {
    return Store().LoadLocks(keys::FirearmLockStatus, kClassFlags);
}
std::vector<bool> MenuManager::LoadDecalLockStatus() {
    // Reads as many flags as the menu has decals, not the fixed four, so an emptied `decal` would
    // ask for none.
    return Store().LoadLocks(keys::DecalLockStatus, static_cast<int>(decal.size()));
}
std::vector<bool> MenuManager::LoadDetonatorLockStatus() {
    return Store().LoadLocks(keys::DetonatorLockStatus, kClassFlags);
}

// Updates the store and the menu's list and nothing more. UnlockPurchasedArmament is the one that
// also reaches the entry, its lock screen and the carrier. The three methods below work the same
// way for their classes.
void MenuManager::UnlockKamikazeWarhead(int warheadNumber) {
    Store().UnlockNumber(keys::KamikazeWarheadLockStatus, warheadNumber);
    kamikazeWarheadLockStatus = LoadKamikazeWarheadLockStatus();
}
void MenuManager::UnlockBomberWarhead(int warheadNumber) {
    Store().UnlockNumber(keys::BomberWarheadLockStatus, warheadNumber);
    bomberWarheadLockStatus = LoadBomberWarheadLockStatus();
}
void MenuManager::UnlockLauncherWarhead(int warheadNumber) {
    Store().UnlockNumber(keys::LauncherWarheadLockStatus, warheadNumber);
    launcherWarheadLockStatus = LoadLauncherWarheadLockStatus();
}
void MenuManager::UnlockFirearm(int firearmNumber) {
    Store().UnlockNumber(keys::FirearmLockStatus, firearmNumber);
    firearmLockStatus = LoadFirearmLockStatus();
}

void MenuManager::SaveBoolArray(const std::string& key, const std::vector<bool>& boolArray) {
    Store().SaveBoolArray(key, boolArray);
}

std::vector<bool> MenuManager::LoadBoolArray(const std::string& key, int length) {
    return Store().LoadBoolArray(key, length);
}

// Writes all six lists, so callers need not know which one a mission belongs to.
void MenuManager::SaveMissionStatuses() {
    for (const MissionList& m : kMissionLists)
        SaveBoolArray(m.key, this->*m.list);
}

// Replaces the six lists in memory, so a mission unlock that has not been saved yet would be lost
// here.
void MenuManager::LoadMissionStatuses() {
    ProgressStore store = Store();
    for (const MissionList& m : kMissionLists) {
        // A reference, because the list is both the fallback and the target: its size and its
        // flags are used as arguments before the result replaces it.
        std::vector<bool>& list = this->*m.list;
        // Missions added since the list was stored keep the lock the scene gives them.
        list = store.LoadBoolArray(m.key, static_cast<int>(list.size()), list);
    }
}

// ---- reflection ----

namespace {

// Bound methods take at most one argument: the three-argument reward operations are called from code.
void DescribeMethods(engine::Describer<MenuManager>& d) {
    // The texts are the names under which methods are bound, so renaming a C++ method must leave
    // its text alone. A method that is not in this chain cannot be bound by name.
    d.Method("PurchaseWarheadKamikaze", &MM::PurchaseWarheadKamikaze)
        .Method("PurchaseWarheadBomber", &MM::PurchaseWarheadBomber)
        .Method("PurchaseWarheadLauncher", &MM::PurchaseWarheadLauncher)
        .Method("PurchaseFirearm", &MM::PurchaseFirearm)
        .Method("PurchaseSwitchblade", &MM::PurchaseSwitchblade)
        .Method("PurchaseLancet", &MM::PurchaseLancet)
        .Method("OpenKamikazeLockScreen", &MM::OpenKamikazeLockScreen)
        .Method("OpenBomberLockScreen", &MM::OpenBomberLockScreen)
        .Method("OpenLauncherLockScreen", &MM::OpenLauncherLockScreen)
        .Method("OpenFirearmLockScreen", &MM::OpenFirearmLockScreen)
        .Method("OpenSwitchbladeLockScreen", &MM::OpenSwitchbladeLockScreen)
        .Method("OpenLancetLockScreen", &MM::OpenLancetLockScreen)
        .Method("KamikazeWarheadSelector", &MM::KamikazeWarheadSelector)
        .Method("BomberWarheadSelector", &MM::BomberWarheadSelector)
        .Method("LauncherWarheadSelector", &MM::LauncherWarheadSelector)
        .Method("FirearmSelector", &MM::FirearmSelector)
        .Method("SwitchDroneType", &MM::SwitchDroneType)
        .Method("MissionTypeChanger", &MM::MissionTypeChanger)
        .Method("SelectDecal", &MM::SelectDecal)
        .Method("SelectDetonator", &MM::SelectDetonator)
        .Method("NextFreeplay", &MM::NextFreeplay)
        .Method("PreviousFreeplay", &MM::PreviousFreeplay)
        .Method("OpenMenu", &MM::OpenMenu)
        .Method("CloseMenu", &MM::CloseMenu)
        .Method("OpenMissionScreen", &MM::OpenMissionScreen)
        .Method("OpenScreen", &MM::OpenScreen)
        .Method("CloseScreen", &MM::CloseScreen)
        .Method("MissionLocked", &MM::MissionLocked)
        .Method("PlayMission", &MM::PlayMission)
        .Method("PlayFreeplay", &MM::PlayFreeplay)
        .Method("PlayTraining", &MM::PlayTraining)
        .Method("Exit", &MM::Exit)
        .Method("AssignAfterDebrief", &MM::AssignAfterDebrief)
        .Method("WatchedDoubleAd", &MM::WatchedDoubleAd)
        .Method("UnlockDecal", &MM::UnlockDecal)
        .Method("UnlockDetonator", &MM::UnlockDetonator)
        .Method("UnlockKamikazeWarhead", &MM::UnlockKamikazeWarhead)
        .Method("UnlockBomberWarhead", &MM::UnlockBomberWarhead)
        .Method("UnlockLauncherWarhead", &MM::UnlockLauncherWarhead)
        .Method("UnlockFirearm", &MM::UnlockFirearm);
}

}  // namespace

// Makes the menu's fields known by name, so that prices, lists and object links can come from the
// scene. A new public field has no effect there until it has a line in this chain.
void MenuManager::Describe(engine::Describer<MenuManager>& d) {
    // The name texts are kept equal to the member names; a text and a pointer that do not belong
    // together would fill the wrong field without an error where the types match.
    d.Field("carrier", &MenuManager::carrier)
        .Field("menus", &MenuManager::menus)
        .Field("missionScreens", &MenuManager::missionScreens)
        .Field("Money", &MenuManager::Money)
        .Field("MoneyInTransit", &MenuManager::MoneyInTransit)
        .Field("moneyRef", &MenuManager::moneyRef)
        .Field("cost_TBG7V", &MenuManager::cost_TBG7V)
        .Field("cost_PG7VR", &MenuManager::cost_PG7VR)
        .Field("cost_OFG7", &MenuManager::cost_OFG7)
        .Field("cost_RGD5", &MenuManager::cost_RGD5)
        .Field("cost_RKG3", &MenuManager::cost_RKG3)
        .Field("cost_SixtyMM", &MenuManager::cost_SixtyMM)
        .Field("cost_RPG26", &MenuManager::cost_RPG26)
        .Field("cost_AT4", &MenuManager::cost_AT4)
        .Field("cost_M870", &MenuManager::cost_M870)
        .Field("cost_Saiga12", &MenuManager::cost_Saiga12)
        .Field("cost_SA7", &MenuManager::cost_SA7)
        .Field("cost_Switchblade", &MenuManager::cost_Switchblade)
        .Field("cost_Lancet", &MenuManager::cost_Lancet)
        .Field("adsWatched_TBG7V", &MenuManager::adsWatched_TBG7V)
        .Field("adsWatched_PG7VR", &MenuManager::adsWatched_PG7VR)
        .Field("adsWatched_OFG7", &MenuManager::adsWatched_OFG7)
        .Field("adsWatched_RGD5", &MenuManager::adsWatched_RGD5)
        .Field("adsWatched_RKG3", &MenuManager::adsWatched_RKG3)
        .Field("adsWatched_SixtyMM", &MenuManager::adsWatched_SixtyMM)
        .Field("adsWatched_AT4", &MenuManager::adsWatched_AT4)
        .Field("adsWatched_RPG26", &MenuManager::adsWatched_RPG26)
        .Field("adsWatched_Switchblade", &MenuManager::adsWatched_Switchblade)
        .Field("adsWatched_Lancet", &MenuManager::adsWatched_Lancet)
        .Field("adsWatched_M870", &MenuManager::adsWatched_M870)
        .Field("adsWatched_Saiga12", &MenuManager::adsWatched_Saiga12)
        .Field("adsWatched_SA7", &MenuManager::adsWatched_SA7)
        .Field("adsToWatch_TBG7V", &MenuManager::adsToWatch_TBG7V)
        .Field("adsToWatch_PG7VR", &MenuManager::adsToWatch_PG7VR)
        .Field("adsToWatch_OFG7", &MenuManager::adsToWatch_OFG7)
        .Field("adsToWatch_RGD5", &MenuManager::adsToWatch_RGD5)
        .Field("adsToWatch_RKG3", &MenuManager::adsToWatch_RKG3)
        .Field("adsToWatch_SixtyMM", &MenuManager::adsToWatch_SixtyMM)
        .Field("adsToWatch_AT4", &MenuManager::adsToWatch_AT4)
        .Field("adsToWatch_RPG26", &MenuManager::adsToWatch_RPG26)
        .Field("adsToWatch_Switchblade", &MenuManager::adsToWatch_Switchblade)
        .Field("adsToWatch_Lancet", &MenuManager::adsToWatch_Lancet)
        .Field("adsToWatch_M870", &MenuManager::adsToWatch_M870)
        .Field("adsToWatch_Saiga12", &MenuManager::adsToWatch_Saiga12)
        .Field("adsToWatch_SA7", &MenuManager::adsToWatch_SA7)
        .Field("ads_TBG7V", &MenuManager::ads_TBG7V)
        .Field("ads_PG7VR", &MenuManager::ads_PG7VR)
        .Field("ads_OFG7", &MenuManager::ads_OFG7)
        .Field("ads_RGD5", &MenuManager::ads_RGD5)
        .Field("ads_RKG3", &MenuManager::ads_RKG3)
        .Field("ads_SixtyMM", &MenuManager::ads_SixtyMM)
        .Field("ads_AT4", &MenuManager::ads_AT4)
        .Field("ads_RPG26", &MenuManager::ads_RPG26)
        .Field("ads_Switchblade", &MenuManager::ads_Switchblade)
        .Field("ads_Lancet", &MenuManager::ads_Lancet)
        .Field("ads_M870", &MenuManager::ads_M870)
        .Field("ads_Saiga12", &MenuManager::ads_Saiga12)
        .Field("ads_SA7", &MenuManager::ads_SA7)
        .Field("kamikazeWarheadLockStatus", &MenuManager::kamikazeWarheadLockStatus)
        .Field("bomberWarheadLockStatus", &MenuManager::bomberWarheadLockStatus)
        .Field("launcherWarheadLockStatus", &MenuManager::launcherWarheadLockStatus)
        .Field("firearmLockStatus", &MenuManager::firearmLockStatus)
        .Field("decal", &MenuManager::decal)
        .Field("detonator", &MenuManager::detonator)
        .Field("switchbladePurchased", &MenuManager::switchbladePurchased)
        .Field("lancetPurchased", &MenuManager::lancetPurchased)
        .Field("switchbladeLock", &MenuManager::switchbladeLock)
        .Field("lancetLock", &MenuManager::lancetLock)
        .Field("switchbladePurchaseScreen", &MenuManager::switchbladePurchaseScreen)
        .Field("lancetPurchaseScreen", &MenuManager::lancetPurchaseScreen)
        .Field("warheadKamikaze", &MenuManager::warheadKamikaze)
        .Field("warheadBomber", &MenuManager::warheadBomber)
        .Field("warheadLauncher", &MenuManager::warheadLauncher)
        .Field("warheadFirearm", &MenuManager::warheadFirearm)
        .Field("warheadKamikazeIndex", &MenuManager::warheadKamikazeIndex)
        .Field("warheadBomberIndex", &MenuManager::warheadBomberIndex)
        .Field("warheadLauncherIndex", &MenuManager::warheadLauncherIndex)
        .Field("warheadFirearmIndex", &MenuManager::warheadFirearmIndex)
        .Field("selectedWarheadKamikaze", &MenuManager::selectedWarheadKamikaze)
        .Field("selectedWarheadBomber", &MenuManager::selectedWarheadBomber)
        .Field("selectedWarheadLauncher", &MenuManager::selectedWarheadLauncher)
        .Field("selectedWarheadFirearm", &MenuManager::selectedWarheadFirearm)
        .Field("warheadKamikazeImage", &MenuManager::warheadKamikazeImage)
        .Field("warheadBomberImage", &MenuManager::warheadBomberImage)
        .Field("warheadLauncherImage", &MenuManager::warheadLauncherImage)
        .Field("firearmImage", &MenuManager::firearmImage)
        .Field("warheadKamikazeModel", &MenuManager::warheadKamikazeModel)
        .Field("warheadBomberModel", &MenuManager::warheadBomberModel)
        .Field("warheadLauncherModel", &MenuManager::warheadLauncherModel)
        .Field("firearmModel", &MenuManager::firearmModel)
        .Field("warheadKamikazeLock", &MenuManager::warheadKamikazeLock)
        .Field("warheadBomberLock", &MenuManager::warheadBomberLock)
        .Field("warheadLauncherLock", &MenuManager::warheadLauncherLock)
        .Field("firearmLock", &MenuManager::firearmLock)
        .Field("warheadKamikazeText", &MenuManager::warheadKamikazeText)
        .Field("warheadBomberText", &MenuManager::warheadBomberText)
        .Field("warheadLauncherText", &MenuManager::warheadLauncherText)
        .Field("firearmText", &MenuManager::firearmText)
        .Field("damageKamikaze", &MenuManager::damageKamikaze)
        .Field("yieldKamikaze", &MenuManager::yieldKamikaze)
        .Field("fragmentationKamikaze", &MenuManager::fragmentationKamikaze)
        .Field("penetrationKamikaze", &MenuManager::penetrationKamikaze)
        .Field("damageBomber", &MenuManager::damageBomber)
        .Field("yieldBomber", &MenuManager::yieldBomber)
        .Field("fragmentationBomber", &MenuManager::fragmentationBomber)
        .Field("penetrationBomber", &MenuManager::penetrationBomber)
        .Field("damageLauncher", &MenuManager::damageLauncher)
        .Field("yieldLauncher", &MenuManager::yieldLauncher)
        .Field("fragmentationLauncher", &MenuManager::fragmentationLauncher)
        .Field("penetrationLauncher", &MenuManager::penetrationLauncher)
        .Field("damageFirearm", &MenuManager::damageFirearm)
        .Field("speedFirearm", &MenuManager::speedFirearm)
        .Field("accuracyFirearm", &MenuManager::accuracyFirearm)
        .Field("capacityFirearm", &MenuManager::capacityFirearm)
        .Field("decalSelected", &MenuManager::decalSelected)
        .Field("detonatorSelected", &MenuManager::detonatorSelected)
        .Field("decalSelectionImage", &MenuManager::decalSelectionImage)
        .Field("detonatorSelectionImage", &MenuManager::detonatorSelectionImage)
        .Field("decalAdScreens", &MenuManager::decalAdScreens)
        .Field("detonator3AdScreen", &MenuManager::detonator3AdScreen)
        .Field("detonator4AdScreen", &MenuManager::detonator4AdScreen)
        .Field("kamikazeMissionsOne", &MenuManager::kamikazeMissionsOne)
        .Field("kamikazeMissionsTwo", &MenuManager::kamikazeMissionsTwo)
        .Field("kamikazeMissionsThree", &MenuManager::kamikazeMissionsThree)
        .Field("kamikazeMissionsFour", &MenuManager::kamikazeMissionsFour)
        .Field("bomberMissionsOne", &MenuManager::bomberMissionsOne)
        .Field("bomberMissionsTwo", &MenuManager::bomberMissionsTwo)
        .Field("missionStatusText", &MenuManager::missionStatusText)
        .Field("kamikazeFillAmount", &MenuManager::kamikazeFillAmount)
        .Field("bomberFillAmount", &MenuManager::bomberFillAmount)
        .Field("kamikazeMissionStatus", &MenuManager::kamikazeMissionStatus)
        .Field("bomberMissionStatus", &MenuManager::bomberMissionStatus)
        .Field("droneTypeIndex", &MenuManager::droneTypeIndex)
        .Field("isKamikaze", &MenuManager::isKamikaze)
        .Field("isBomber", &MenuManager::isBomber)
        .Field("isLauncher", &MenuManager::isLauncher)
        .Field("isSoldier", &MenuManager::isSoldier)
        .Field("kamikazeObjects", &MenuManager::kamikazeObjects)
        .Field("bomberObjects", &MenuManager::bomberObjects)
        .Field("launcherObjects", &MenuManager::launcherObjects)
        .Field("switchbladeObjects", &MenuManager::switchbladeObjects)
        .Field("lancetObjects", &MenuManager::lancetObjects)
        .Field("isKamikazeMission", &MenuManager::isKamikazeMission)
        .Field("isBomberMission", &MenuManager::isBomberMission)
        .Field("kamikazeObjectsMission", &MenuManager::kamikazeObjectsMission)
        .Field("bomberObjectsMission", &MenuManager::bomberObjectsMission)
        .Field("freeplayMap1", &MenuManager::freeplayMap1)
        .Field("freeplayMap2", &MenuManager::freeplayMap2)
        .Field("freeplayMapIndex", &MenuManager::freeplayMapIndex)
        .Field("freeplayBrief", &MenuManager::freeplayBrief)
        .Field("multiplayerBrief", &MenuManager::multiplayerBrief)
        .Field("notLoggedInMessage", &MenuManager::notLoggedInMessage)
        .Field("insufficientFunds", &MenuManager::insufficientFunds)
        .Field("apologyMessage", &MenuManager::apologyMessage)
        .Field("callsign", &MenuManager::callsign)
        .Field("unavailableMessage", &MenuManager::unavailableMessage)
        .Field("freeplayScene", &MenuManager::freeplayScene)
        .Field("trainingScene", &MenuManager::trainingScene)
        .Field("saveProblemMessage", &MenuManager::saveProblemMessage)
        .Field("saveProblemText", &MenuManager::saveProblemText)
        .Field("freeplayCalled", &MenuManager::freeplayCalled)
        .Field("missionCalled", &MenuManager::missionCalled);
    // The methods are registered apart from the fields, on the same describer.
    DescribeMethods(d);
}

}  // namespace game
