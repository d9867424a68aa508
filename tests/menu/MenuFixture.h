// A headless runtime with the preference store on a fresh data directory, the UI system and the mode and
// menu components, plus a small menu scene built in code: a manager wired to four armament classes,
// decals, detonators, the debrief panel and one kamikaze mission screen. A test may restart the game (a
// new runtime on the same data directory) to see what survives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Scripts/menu/MenuComponents.h"
#include "Scripts/menu/MenuManager.h"
#include "Scripts/menu/ProgressStore.h"
#include "Scripts/menu/WarheadMenu.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/Module.h"
#include "engine/scene/BasicComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"
#include "tests/prefs/TempDir.h"

namespace menutest {

using namespace engine;
using game::DataCarrier;
using game::MenuManager;

// Values the small menu scene gives, so tests can name them.
inline constexpr int kStartingMoney = 300;
// These three prices all lie above kStartingMoney (300), so on a fresh start none of the three
// items is affordable. Tests that buy set Manager().Money by hand first.
inline constexpr int kCostTBG7V = 500;
inline constexpr int kCostAT4 = 800;
inline constexpr int kCostSwitchblade = 2000;
// The advertisement test loops this many times over a table of three expected labels ("1/3",
// "2/3", "2/3"), so a new value here needs a new table there.
inline constexpr int kAdsForTBG7V = 3;

// Wraps a scene path as a reference value. The path starts at the scene root and names each
// parent, so renaming or moving an object in MenuScene means changing the matching Ref as well.
inline Json Ref(const std::string& path) {
    return Json{{"ref", path}};
}

// The object gets no text of its own, so what Text() reads back was put there by the menu code.
// The TextLabel component is what Text() looks for.
inline Json Label(const std::string& name, bool active = true) {
    return Json{{"name", name},
                {"active", active},
                {"components", Json::array({Json{{"type", "Widget"}}, Json{{"type", "TextLabel"}}})}};
}

// A bare widget whose active flag is the whole point: tests read it through Shown(). Starting a
// panel in the opposite state to the one a test expects is what makes the change visible.
inline Json Panel(const std::string& name, bool active, Json children = Json::array()) {
    return Json{{"name", name},
                {"active", active},
                {"components", Json::array({Json{{"type", "Widget"}}})},
                {"children", std::move(children)}};
}

// The range 0 to 100 leaves room for the stats that Entry hands out in this scene. The largest is
// the damage of entry 3, 10 * (3 + 1) = 40.
inline Json SliderObject(const std::string& name) {
    return Json{{"name", name},
                {"components", Json::array({Json{{"type", "Widget"}},
                                            Json{{"type", "Slider"}, {"minValue", 0}, {"maxValue", 100}}})}};
}

// One armament entry of a class ("Kamikaze", "Bomber", "Launcher", "Firearm"), its picture shown only
// while it is browsed, with a purchase screen of its own.
inline Json Entry(const std::string& cls, int i, bool locked, int cost) {
    // This name, "Kamikaze 1" for instance, is the object's name and also the stem of the "
    // Purchase" and " Model" paths below. MenuScene has to add panels under exactly those names
    // for the references to resolve.
    const std::string name = cls + " " + std::to_string(i);
    // Each stat has its own factor, so a slider wired to the wrong stat shows a wrong number.
    // Entry 1 gets damage 20, yield 10, fragmentation 6, penetration 4, speed 14, accuracy 8 and
    // capacity 12; the browsing test relies on the 10 and the 14.
    Json e = {{"type", "WarheadMenu"},
              {"Name", name},
              {"cost", cost},
              {"isLocked", locked},
              {"damage", 10 * (i + 1)},
              {"yield", 5 * (i + 1)},
              {"fragmentation", 3 * (i + 1)},
              {"penetration", 2 * (i + 1)},
              {"speed", 7 * (i + 1)},
              {"accuracy", 4 * (i + 1)},
              {"capacity", 6 * (i + 1)},
              {"menuManager", Ref("/Menu Manager")},
              {"lockScreen", Ref("/Canvas/" + name + " Purchase")},
              {"warheadModel", Ref("/Canvas/" + name + " Model")}};
    // At most one of the four class flags is set. The strings must match the cls values in
    // MenuScene exactly, since any other spelling leaves the entry without a class. The flag for
    // "Firearm" is isSoldier.
    if (cls == "Kamikaze") e["isKamikaze"] = true;
    if (cls == "Bomber") e["isBomber"] = true;
    if (cls == "Launcher") e["isLauncher"] = true;
    if (cls == "Firearm") e["isSoldier"] = true;
    return Json{{"name", name}, {"components", Json::array({Json{{"type", "Widget"}}, e})}};
}

// Fills two values side by side: canvas collects the objects, while manager collects the
// references that point to them. They are joined into one scene only in the return statement, so
// whoever adds a reference to manager must also push the object of that name onto canvas.
inline Json MenuScene() {
    Json canvas = Json::array();
    // In the lock and mission lists true means locked and the position is the item's index. Entry
    // 0 is open in the Kamikaze, Bomber and Firearm lists, but the launcher list starts with two
    // locked flags. The stored numbers and strings that the tests expect follow directly from
    // these lists, so changing a flag changes them too.
    Json manager = {
        {"type", "MenuManager"},
        {"Money", kStartingMoney},
        {"moneyRef", Ref("/Canvas/Money")},
        {"cost_TBG7V", kCostTBG7V},
        {"cost_PG7VR", 900},
        {"cost_OFG7", 1500},
        {"cost_RGD5", 400},
        {"cost_RKG3", 700},
        {"cost_SixtyMM", 1200},
        {"cost_RPG26", 600},
        {"cost_AT4", kCostAT4},
        {"cost_M870", 300},
        {"cost_Saiga12", 600},
        {"cost_SA7", 1000},
        {"cost_Switchblade", kCostSwitchblade},
        {"cost_Lancet", 3000},
        {"adsToWatch_TBG7V", kAdsForTBG7V},
        {"adsToWatch_Switchblade", 2},
        {"ads_TBG7V", Ref("/Canvas/Ads TBG7V")},
        {"ads_Switchblade", Ref("/Canvas/Ads Switchblade")},
        {"kamikazeWarheadLockStatus", {false, true, true, true}},
        {"bomberWarheadLockStatus", {false, true, true, true}},
        {"launcherWarheadLockStatus", {true, true, false, false}},
        {"firearmLockStatus", {false, true, true, true}},
        {"decal", {false, true, true}},
        {"detonator", {false, false, true, true}},
        {"kamikazeMissionsOne", {false, true, true, true}},
        {"kamikazeMissionsTwo", {false, true, true, true}},
        {"kamikazeMissionsThree", {false, true, true}},
        {"kamikazeMissionsFour", {false, true, true}},
        {"bomberMissionsOne", {false, true, true}},
        {"bomberMissionsTwo", {false, true, true}},
        {"switchbladeLock", Ref("/Canvas/Switchblade Lock")},
        {"switchbladePurchaseScreen", Ref("/Canvas/Switchblade Purchase")},
        {"freeplayBrief", Ref("/Canvas/Debrief")},
        {"multiplayerBrief", Ref("/Canvas/Match Debrief")},
        {"insufficientFunds", Ref("/Canvas/Insufficient Funds")},
        {"apologyMessage", Ref("/Canvas/Apology")},
        {"callsign", Ref("/Canvas/Callsign")},
        {"unavailableMessage", Ref("/Canvas/Unavailable")},
        {"missionStatusText", Ref("/Canvas/Debrief/Status")},
        {"kamikazeMissionStatus", Json::array({Ref("/Canvas/Status One"), Ref("/Canvas/Status Two")})},
        {"kamikazeFillAmount", Json::array({Ref("/Canvas/Fill One")})},
        {"missionScreens", Json::array({Ref("/Canvas/Mission Screen Two")})},
        {"menus", Json::array({Ref("/Canvas/Main Menu"), Ref("/Canvas/Armory")})},
        {"detonator3AdScreen", Ref("/Canvas/Detonator 3 Ad")},
        {"detonator4AdScreen", Ref("/Canvas/Detonator 4 Ad")}};
    // The manager's field names are spelled out per class because they follow no single pattern:
    // the picture list is "warheadKamikazeImage" for one class and "firearmImage" for another.
    const struct {
        const char* cls;
        const char* listField;
        const char* imageField;
        const char* lockField;
        const char* textField;
        const char* sliderSuffix;
        // Number of entries built for the class. Launcher has two although its lock list holds
        // four flags, so the flags at index 2 and 3 have no entry in the scene.
        int count;
    } classes[] = {{"Kamikaze", "warheadKamikaze", "warheadKamikazeImage", "warheadKamikazeLock",
                    "warheadKamikazeText", "Kamikaze", 4},
                   {"Bomber", "warheadBomber", "warheadBomberImage", "warheadBomberLock", "warheadBomberText",
                    "Bomber", 4},
                   {"Launcher", "warheadLauncher", "warheadLauncherImage", "warheadLauncherLock",
                    "warheadLauncherText", "Launcher", 2},
                   {"Firearm", "warheadFirearm", "firearmImage", "firearmLock", "firearmText", "Firearm", 4}};
    for (const auto& c : classes) {
        Json list = Json::array();
        for (int i = 0; i < c.count; ++i) {
            const std::string name = std::string(c.cls) + " " + std::to_string(i);
            // The scene's own flags are overwritten from the lock lists at start.
            canvas.push_back(Entry(c.cls, i, i > 0, 0));
            // The names repeat the paths that Entry put into lockScreen and warheadModel. Both
            // panels start hidden, so one that is visible later was opened by the menu.
            canvas.push_back(Panel(name + " Purchase", false));
            canvas.push_back(Panel(name + " Model", false));
            list.push_back(Ref("/Canvas/" + name));
        }
        // The same list serves as entries and as pictures, so showing an entry's picture means
        // activating the entry object itself. That is why the browsing test can ask for
        // Shown("/Canvas/Kamikaze 1").
        manager[c.listField] = list;
        manager[c.imageField] = list;
        canvas.push_back(Panel(std::string(c.cls) + " Lock", false));
        // One lock panel is shared by the whole class rather than one per entry, so it has to be
        // switched again whenever another entry is browsed.
        manager[c.lockField] = Ref("/Canvas/" + std::string(c.cls) + " Lock");
        canvas.push_back(Label(std::string(c.cls) + " Name"));
        manager[c.textField] = Ref("/Canvas/" + std::string(c.cls) + " Name");
        // Both kinds have four stats but share only damage: firearms show speed, accuracy and
        // capacity where the other classes show yield, fragmentation and penetration.
        static const std::vector<const char*> kSoldierStats{"damage", "speed", "accuracy", "capacity"};
        static const std::vector<const char*> kDroneStats{"damage", "yield", "fragmentation", "penetration"};
        const bool soldier = std::string(c.cls) == "Firearm";
        for (const char* stat : soldier ? kSoldierStats : kDroneStats) {
            // Stat and class suffix together name both the slider object and the manager's field
            // for it, for example "speed" + "Firearm" = "speedFirearm". The two stay in step
            // because they come from the same string.
            const std::string field = std::string(stat) + c.sliderSuffix;
            canvas.push_back(SliderObject(field));
            manager[field] = Ref("/Canvas/" + field);
        }
    }
    Json decals = Json::array(), decalAds = Json::array(), detonators = Json::array();
    // Decals are numbered from 1 in object names, but their flags sit in a list that starts at 0.
    // Decal 3 is therefore the flag at index 2.
    for (int i = 1; i <= 3; ++i) {
        canvas.push_back(Panel("Decal " + std::to_string(i) + " Highlight", false));
        decals.push_back(Ref("/Canvas/Decal " + std::to_string(i) + " Highlight"));
        // Decal 1 (no decal) has no advertisement screen: an empty slot.
        if (i == 1) {
            // The null holds the place so that the list stays aligned with the decal numbers.
            // Without it the screen of decal 2 would slide into slot 0 and that of decal 3 into
            // slot 1.
            decalAds.push_back(nullptr);
        } else {
            // The advertisement screens start visible, so a hidden one after a restart shows that
            // the manager recognised the decal as unlocked.
            canvas.push_back(Panel("Decal " + std::to_string(i) + " Ad", true));
            decalAds.push_back(Ref("/Canvas/Decal " + std::to_string(i) + " Ad"));
        }
    }
    // All four detonators get a highlight, but only 3 and 4 have an advertisement screen. Those
    // two hang on separate manager fields instead of a list, so they need no empty slots.
    for (int i = 1; i <= 4; ++i) {
        canvas.push_back(Panel("Detonator " + std::to_string(i) + " Highlight", false));
        detonators.push_back(Ref("/Canvas/Detonator " + std::to_string(i) + " Highlight"));
    }
    manager["decalSelectionImage"] = decals;
    manager["decalAdScreens"] = decalAds;
    manager["detonatorSelectionImage"] = detonators;
    // These start visible and the group after them starts hidden, each the reverse of what a test
    // later looks for. A test therefore cannot pass on the initial state alone.
    for (const char* name : {"Detonator 3 Ad", "Detonator 4 Ad", "Switchblade Lock", "Switchblade Purchase"})
        canvas.push_back(Panel(name, true));
    for (const char* name : {"Insufficient Funds", "Apology", "Match Debrief"})
        canvas.push_back(Panel(name, false));
    for (const char* name : {"Money", "Ads TBG7V", "Ads Switchblade", "Status One", "Status Two"})
        canvas.push_back(Label(name));
    canvas.push_back(Label("Unavailable", false));
    canvas.push_back({{"name", "Fill One"},
                      {"components", Json::array({Json{{"type", "Widget"}}, Json{{"type", "Image"}}})}});
    // The input starts with "EAGLE". The callsign test types something else, so finding its own
    // text after a reload proves that the scene's default was replaced.
    canvas.push_back({{"name", "Callsign"},
                      {"components", Json::array({Json{{"type", "Widget"}},
                                                  Json{{"type", "TextInput"}, {"text", "EAGLE"}}})}});
    for (const char* name : {"Main Menu", "Armory"})
        canvas.push_back({{"name", name},
                          {"active", false},
                          {"components", Json::array({Json{{"type", "Widget"}},
                                                      Json{{"type", "Menu"}, {"menuName", name}}})}});

    // The debrief panel with a T-72 and a BMP-2 row.
    Json debriefChildren = Json::array({Label("Status"), Label("Total")});
    // The row name is part of the object's path and of the references to its two labels, as in
    // "/Canvas/Debrief/t72 Row/Times". Both rows start hidden, so a visible one was switched on by
    // the debrief.
    for (const char* row : {"t72", "bmp2"})
        debriefChildren.push_back(
            {{"name", std::string(row) + " Row"},
             {"active", false},
             {"components",
              Json::array(
                  {Json{{"type", "Widget"}},
                   Json{{"type", "VehicleBriefElement"},
                        {"timesX", Ref("/Canvas/Debrief/" + std::string(row) + " Row/Times")},
                        {"moneyEarned", Ref("/Canvas/Debrief/" + std::string(row) + " Row/Money")}}})},
             {"children", Json::array({Label("Times"), Label("Money")})}});
    // Only the two rows built above are wired. The panel starts hidden and should appear when the
    // carrier brings results back from a mission.
    canvas.push_back({{"name", "Debrief"},
                      {"active", false},
                      {"components", Json::array({Json{{"type", "Widget"}},
                                                  Json{{"type", "FreeplayStats"},
                                                       {"totalMoney", Ref("/Canvas/Debrief/Total")},
                                                       {"t72Element", Ref("/Canvas/Debrief/t72 Row")},
                                                       {"bmp2Element", Ref("/Canvas/Debrief/bmp2 Row")}}})},
                      {"children", debriefChildren}});

    // The screen of kamikaze scene 1 ("KamikazeMissionsTwo"), four missions.
    Json screenChildren = Json::array();
    // Four parallel lists in which position i belongs to mission i. They have to be filled in the
    // same loop and the same order, or a button would highlight or brief a different mission.
    Json selection = Json::array(), locks = Json::array(), buttons = Json::array(), briefs = Json::array();
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        const std::string base = "/Canvas/Mission Screen Two/";
        screenChildren.push_back(Panel("Highlight " + n, false));
        screenChildren.push_back(Panel("Lock " + n, false));
        screenChildren.push_back(Panel("Brief " + n, false));
        // The button carries its mission number as the click argument, so a click calls
        // SelectMission(i) on the screen object. The number counts from 0 like the lists.
        screenChildren.push_back(
            {{"name", "Button " + n},
             {"components",
              Json::array({Json{{"type", "Widget"}},
                           Json{{"type", "Button"},
                                {"onClick", Json::array({Json{{"target", Ref("/Canvas/Mission Screen Two")},
                                                              {"method", "SelectMission"},
                                                              {"argument", i}}})}}})}});
        selection.push_back(Ref(base + "Highlight " + n));
        locks.push_back(Ref(base + "Lock " + n));
        buttons.push_back(Ref(base + "Button " + n));
        briefs.push_back(Ref(base + "Brief " + n));
    }
    // Here missionIndex selects the scene, not a mission in it; the carrier keeps that same number
    // in sceneIndex and uses missionIndex for the mission.
    canvas.push_back(
        {{"name", "Mission Screen Two"},
         {"active", false},
         {"components", Json::array({Json{{"type", "Widget"}}, Json{{"type", "MissionScreen"},
                                                                    {"isKamikaze", true},
                                                                    {"missionIndex", 1},
                                                                    {"menuManager", Ref("/Menu Manager")},
                                                                    {"selection", selection},
                                                                    {"locks", locks},
                                                                    {"buttons", buttons},
                                                                    {"missionBriefs", briefs}}})},
         {"children", screenChildren}});

    // The menu scene has a carrier of its own even though the Boot scene already left one. Tests
    // that fill Carrier() before OpenMenu depend on the earlier carrier remaining the instance,
    // with its results intact.
    return Json{
        {"scene", "Menu"},
        {"objects", Json::array({Json{{"name", "Data Carrier"},
                                      {"components", Json::array({Json{{"type", "DataCarrier"}}})}},
                                 Json{{"name", "Canvas"},
                                      {"components", Json::array({Json{{"type", "Canvas"}}})},
                                      {"children", canvas}},
                                 Json{{"name", "Menu Manager"}, {"components", Json::array({manager})}}})}};
}

// Gives each test its own temporary data directory and a booted runtime. The usual order is to
// prepare Carrier() or Store() if needed, call OpenMenu, and then use Manager(), which has no
// instance to return before the menu is loaded.
class MenuTest : public ::testing::Test {
protected:
    // GoogleTest's ASSERT_ macros return from the function they stand in and so cannot be used in
    // a constructor. That is why loading the first scene is checked inside Boot, which returns
    // void.
    MenuTest() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        Boot();
    }

    // A new game process on the test's data directory, showing an empty scene with a carrier in it (as a
    // mission scene would have left one behind).
    void Boot() {
        // The old runtime has to be gone before the new one is built. With the assignment alone,
        // make_unique would run first and two runtimes would be open on the same data directory
        // for a moment.
        rt.reset();
        rt = std::make_unique<Runtime>(RuntimeOptions{.headless = true, .dataDir = data.Path()});
        rt->AddSystem(std::make_unique<PreferenceSystem>(data.Path()));
        ui::InstallUi(*rt);
        // Scenes name their components by string, so the types have to be registered before a
        // scene using them is loaded. A new runtime starts with no registrations and no content,
        // hence the repetition on each Boot.
        RegisterSceneComponents(rt->Types());
        ui::RegisterUiComponents(rt->Types());
        RegisterRenderComponents(rt->Types());
        game::RegisterModesComponents(rt->Types());
        game::RegisterMenuComponents(rt->Types());
        rt->Content().AddScene("Menu", MenuScene());
        // The one mission scene that exists here. The test of missing scenes relies on no other
        // mission and no free play scene being registered.
        rt->Content().AddScene("Mission Field", Json{{"scene", "Mission Field"}, {"objects", Json::array()}});
        rt->Content().AddScene(
            "Boot",
            Json{{"scene", "Boot"},
                 {"objects",
                  Json::array({Json{{"name", "Data Carrier"},
                                    {"components", Json::array({Json{{"type", "DataCarrier"}}})}}})}});
        ASSERT_TRUE(rt->LoadSceneNow("Boot"));
    }

    // The carrier the mission left behind.
    DataCarrier& Carrier() { return *DataCarrier::GetInstance(); }

    // Loads the menu and lets its start sequence run.
    void OpenMenu() {
        // Loading alone is not enough: the frames that follow let the manager read the store and
        // the carrier and fill the labels. Whatever the menu should find at start must be in place
        // before this call.
        ASSERT_TRUE(rt->LoadSceneNow("Menu"));
        rt->RunFrames(2);
        ASSERT_NE(MenuManager::Instance(), nullptr);
    }

    // Leaves the game and starts it again on the same data directory, straight into the menu.
    void RestartIntoMenu() {
        // Boot destroys the previous runtime, so references and pointers obtained earlier from
        // Manager(), Store() or Find() are no longer valid. Values to compare across the restart
        // must be copied beforehand.
        Boot();
        OpenMenu();
    }

    // Dereferences without a check, so it may be called only after OpenMenu has succeeded. Store()
    // below needs just a booted runtime and can be used before the menu opens.
    MenuManager& Manager() { return *MenuManager::Instance(); }
    PreferenceStore& Store() { return *Preferences(*rt); }
    SceneObject* Find(const std::string& path) { return rt->GetScene().Find(path); }
    // Reads the object's own active flag and ignores its parents, so a row can count as shown
    // inside a hidden panel. A path that does not exist fails the test as well as returning false,
    // which stops a misspelt path from satisfying EXPECT_FALSE(Shown(...)).
    bool Shown(const std::string& path) {
        SceneObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->ActiveSelf();
    }
    // A missing object or label is reported as a failure with its path and yields an empty text,
    // so the test goes on instead of dereferencing null. The text is read whether or not the label
    // is visible.
    std::string Text(const std::string& path) {
        SceneObject* o = Find(path);
        auto* label = o ? o->Get<ui::TextLabel>() : nullptr;
        EXPECT_NE(label, nullptr) << path;
        return label ? label->text : "";
    }
    // Takes the object name without the "/Canvas/" prefix, as in "Kamikaze 1". There is no null
    // check, so the name must be that of an armament entry.
    game::WarheadMenu& EntryOf(const std::string& name) {
        return *Find("/Canvas/" + name)->Get<game::WarheadMenu>();
    }

    // A mission that ended with `status` after the menu sent the player to `missionIndex` of `sceneIndex`.
    void ReturnFromMission(const std::string& status, int sceneIndex, int missionIndex, int money) {
        // Must run before OpenMenu, because the menu reads the carrier while it starts. Both
        // indices count from 0. The whole amount is booked on two T-72s, so that row and the total
        // agree, and the BMP-2 figures are left alone so that its row has nothing to show.
        DataCarrier& c = Carrier();
        c.isMission = true;
        c.sceneIndex = sceneIndex;
        c.missionIndex = missionIndex;
        c.missionStatus = status;
        c.hasStats = true;
        c.t72 = 2;
        c.t72Earned = money;
        c.MoneyEarned = money;
    }

    // Declared before rt on purpose: members are built in this order and destroyed in reverse, so
    // the directory exists before the constructor body boots a runtime on it and outlives that
    // runtime.
    prefs_test::TempDir data;
    std::unique_ptr<Runtime> rt;
};

}  // namespace menutest
