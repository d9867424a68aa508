// The multiplayer screen of the shipped menu without a room service: who may open it, the camera move and
// the menus it swaps, the tabs, the region drop-down and the room settings.
#include <gtest/gtest.h>

#include "Scripts/SignIn/SignIn.h"
#include "Scripts/menu/MenuManager.h"
#include "Scripts/multiplayer/Launcher.h"
#include "Scripts/multiplayer/MPMenu.h"
#include "Scripts/shared/Vocabulary.h"
#include "app/Modules.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Module.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextLabel.h"
#include "tests/prefs/TempDir.h"

namespace {

using namespace engine;

// Drives the shipped Menu scene headlessly and checks how the multiplayer screen reacts to the
// player. The fixture builds a new runtime and preference directory for each test, loads the
// scene, closes the apology notice and keeps the MPMenu and Launcher that sit on one object. The
// tests act through button clicks, control setters or direct method calls, run frames where the
// scene needs time to react, and then read objects by path. Values are checked on both components
// where the launcher keeps its own copy of a menu setting.
constexpr const char* kPanel = "/Menu Canvas/Multiplayer";
constexpr const char* kCreate = "/Menu Canvas/Multiplayer/Create Page";

class LobbyMenuTest : public ::testing::Test {
protected:
    // The order matters: systems, vocabulary and component types are in place before the scene
    // loads, and the two component pointers are fetched last because they point into the loaded
    // scene.
    LobbyMenuTest() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        rt.AddSystem(std::make_unique<PreferenceSystem>(data.Path()));
        ui::InstallUi(rt);
        app::RegisterAllComponents(rt.Types());
        std::vector<ContentError> errors;
        // GoogleTest's fatal assertions do not compile in a constructor, so a failed load is
        // recorded with its first content error and setup carries on.
        EXPECT_TRUE(rt.LoadSceneNow("Menu", &errors)) << (errors.empty() ? "" : errors.front().Text());
        rt.RunFrames(2);
        Click("/Menu Canvas/Apology/OK");
        menu = Find("/Multiplayer")->Get<game::MPMenu>();
        launcher = Find("/Multiplayer")->Get<game::Launcher>();
    }

    // A missing object is reported by its path, but the null is still returned, since ASSERT
    // macros need a void function. The helpers below dereference the result, so they need paths
    // that exist.
    SceneObject* Find(const std::string& path) {
        SceneObject* o = rt.GetScene().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    bool Shown(const std::string& path) { return Find(path)->ActiveInHierarchy(); }
    std::string Text(const std::string& path) { return Find(path)->Get<ui::TextLabel>()->text; }
    // Calls the component directly, with no pointer position involved, then runs one frame so that
    // the click can take effect. The ASSERT leaves only this helper; the calling test goes on.
    void Click(const std::string& path) {
        SceneObject* o = Find(path);
        ASSERT_NE(o->Get<ui::Button>(), nullptr) << path;
        o->Get<ui::Button>()->Click();
        rt.RunFrames(1);
    }
    // Sets the signed-in user directly, with no sign-in exchange. It has to come before the
    // multiplayer button is pressed, or the account notice opens instead of the camera moving.
    void SignInAs(const std::string& name) {
        auto* account = Find("/Account")->Get<game::SignIn>();
        account->user = services::AccountUser{"u-1", name + "@example.org", name};
    }
    // Counts 60 frames to the second and drops any fraction of a frame: 0.25 s runs 15 frames.
    void RunSeconds(double s) { rt.RunFrames(static_cast<int>(s * 60)); }
    Vec3 CameraPosition() { return Find("/Menu Camera")->Position(); }

    // Declared before the runtime, whose options read its path; members are destroyed in reverse,
    // so the directory also outlives the runtime.
    prefs_test::TempDir data;
    Runtime rt{
        RuntimeOptions{.headless = true, .contentDir = STRIKEFEED_TEST_CONTENT_DIR, .dataDir = data.Path()}};
    game::MPMenu* menu = nullptr;
    game::Launcher* launcher = nullptr;
};

TEST_F(LobbyMenuTest, SignedOutThePlayerSeesTheAccountNoticeAndTheCameraStays) {
    const Vec3 before = CameraPosition();
    Click("/Menu Canvas/Main Menu/Multiplayer Button");
    // A whole second is longer than the camera move takes in the next test, so an unchanged
    // position means that no move began, not that one is still under way.
    RunSeconds(1);
    EXPECT_TRUE(Shown("/Menu Canvas/Not Logged In"));
    EXPECT_FALSE(Shown(kPanel));
    EXPECT_TRUE(Shown("/Menu Canvas/Main Menu"));
    EXPECT_EQ(CameraPosition(), before);
    EXPECT_FALSE(menu->movingToB);
}

TEST_F(LobbyMenuTest, TheCameraTurnsToTheArmouryAndBackSwappingTheMenusAtTheEnds) {
    SignInAs("falcon");
    auto* manager = game::MenuManager::Instance();
    // Leaves the kamikaze, so that finding it selected again after the way back is a real change.
    manager->SwitchDroneType("+");  // the bomber on the pad
    const Vec3 a = Find("/Multiplayer/MP View A")->Position();
    const Vec3 b = Find("/Multiplayer/MP View B")->Position();

    Click("/Menu Canvas/Main Menu/Multiplayer Button");
    EXPECT_FALSE(Shown("/Menu Canvas/Main Menu")) << "the main menu goes at once";
    EXPECT_FALSE(Shown(kPanel)) << "the multiplayer menu waits for the end of the move";
    // With the click's own frame this is 16 frames into the move. Being over 0.05 from both ends
    // shows that the camera travels rather than jumps.
    RunSeconds(0.25);
    const Vec3 mid = CameraPosition();
    EXPECT_GT(glm::distance(mid, a), 0.05f);
    EXPECT_GT(glm::distance(mid, b), 0.05f);
    RunSeconds(0.4);
    EXPECT_LT(glm::distance(CameraPosition(), b), 1e-4f);
    EXPECT_TRUE(Shown(kPanel));
    EXPECT_TRUE(manager->isSoldier);
    EXPECT_FALSE(manager->isBomber);
    for (const auto& o : manager->bomberObjects)
        EXPECT_FALSE(o->ActiveSelf()) << "the hangar's drone groups are hidden on the multiplayer side";

    Click(std::string(kPanel) + "/Back");
    EXPECT_FALSE(Shown(kPanel));
    // The way back is timed like the way out: the panel goes at the click, and the main menu is
    // looked for only once the camera has had 42 more frames to arrive.
    RunSeconds(0.7);
    EXPECT_LT(glm::distance(CameraPosition(), a), 1e-4f);
    EXPECT_TRUE(Shown("/Menu Canvas/Main Menu"));
    EXPECT_TRUE(manager->isKamikaze);
    EXPECT_FALSE(manager->isSoldier);
    for (const auto& o : manager->kamikazeObjects)
        EXPECT_TRUE(o->ActiveSelf());
    // The type arrows go on from the kamikaze now shown.
    manager->SwitchDroneType("+");
    EXPECT_TRUE(manager->isBomber);
}

TEST_F(LobbyMenuTest, EachTabShowsOnlyItsPageAndHighlight) {
    struct Case {
        const char* tab;
        const char* page;
    } cases[] = {{"Create Tab", "Create Page"}, {"Join Tab", "Join Page"}, {"Customize Tab", "Player Page"}};
    for (const Case& c : cases) {
        Click(std::string(kPanel) + "/" + c.tab);
        // Each click is checked against all three tabs, so a page or highlight left on from the
        // previous tab fails as well as one that did not open.
        for (const Case& other : cases) {
            const bool mine = std::string(other.tab) == c.tab;
            EXPECT_EQ(Find(std::string(kPanel) + "/" + other.page)->ActiveSelf(), mine) << c.tab;
            EXPECT_EQ(Find(std::string(kPanel) + "/" + other.tab + "/Selected")->ActiveSelf(), mine) << c.tab;
        }
    }
}

TEST_F(LobbyMenuTest, SettingsStayWithinTheirLimitsAndReachTheLauncher) {
    struct Case {
        const char* row;
        void (game::MPMenu::*change)(int);
        int game::MPMenu::*value;
        int game::Launcher::*copy;
        int start, step, expected;
    } cases[] = {
        {"Max Players", &game::MPMenu::ChangeMaxPlayers, &game::MPMenu::MaxPlayers,
         &game::Launcher::maxPlayersInt, 16, +1, 16},
        {"Max Players", &game::MPMenu::ChangeMaxPlayers, &game::MPMenu::MaxPlayers,
         &game::Launcher::maxPlayersInt, 2, -1, 2},
        {"Max Players", &game::MPMenu::ChangeMaxPlayers, &game::MPMenu::MaxPlayers,
         &game::Launcher::maxPlayersInt, 10, +1, 11},
        {"Max Ping", &game::MPMenu::ChangeMaxPing, &game::MPMenu::MaxPing, &game::Launcher::maxPingInt, 100,
         -1, 100},
        {"Max Ping", &game::MPMenu::ChangeMaxPing, &game::MPMenu::MaxPing, &game::Launcher::maxPingInt, 800,
         +1, 800},
        {"Max Ping", &game::MPMenu::ChangeMaxPing, &game::MPMenu::MaxPing, &game::Launcher::maxPingInt, 350,
         +1, 400},
        {"Match Length", &game::MPMenu::ChangeMatchLength, &game::MPMenu::MatchLength,
         &game::Launcher::matchLengthInt, 3, -1, 3},
        {"Match Length", &game::MPMenu::ChangeMatchLength, &game::MPMenu::MatchLength,
         &game::Launcher::matchLengthInt, 10, +1, 10},
    };
    for (const Case& c : cases) {
        // Writing the field skips both the limits and the launcher, so the checks below depend on
        // the change method. In the second case the launcher still holds 16 from the first; the
        // refused step from 2 must nevertheless bring it to 2.
        menu->*c.value = c.start;
        (menu->*c.change)(c.step);
        EXPECT_EQ(menu->*c.value, c.expected) << c.row << " from " << c.start << " by " << c.step;
        EXPECT_EQ(launcher->*c.copy, c.expected) << c.row;
        EXPECT_EQ(Text(std::string(kCreate) + "/" + c.row + "/Value"), std::to_string(c.expected)) << c.row;
    }
    // The scene's buttons step by one.
    menu->MaxPlayers = 10;
    // One step of ping is worth 50, so Less takes 350 to 300.
    menu->MaxPing = 350;
    Click(std::string(kCreate) + "/Max Players/More");
    EXPECT_EQ(menu->MaxPlayers, 11);
    Click(std::string(kCreate) + "/Max Ping/Less");
    EXPECT_EQ(menu->MaxPing, 300);
}

TEST_F(LobbyMenuTest, AnEmptiedRoomNameComesBackAsNewRoom) {
    auto* input = Find(std::string(kCreate) + "/Room Name")->Get<ui::TextInput>();
    EXPECT_EQ(input->text, "New Room");
    input->SetText("Night Raid");
    rt.RunFrames(1);
    EXPECT_EQ(menu->RoomName, "Night Raid");
    // The default has to return to the input itself as well as to RoomName, so that the screen
    // shows the name the menu holds.
    input->SetText("");
    rt.RunFrames(1);
    EXPECT_EQ(input->text, "New Room");
    EXPECT_EQ(menu->RoomName, "New Room");
}

TEST_F(LobbyMenuTest, TheRegionDropDownListsTheFiveRegionsAndPicksTheirCodes) {
    auto* dropdown = Find(std::string(kPanel) + "/Region/Choice")->Get<ui::Dropdown>();
    EXPECT_EQ(dropdown->options,
              (std::vector<std::string>{"EUROPE", "N AMERICA", "S AMERICA", "ASIA", "AFRICA"}));
    EXPECT_EQ(menu->Region, "eu");
    const char* codes[] = {"eu", "us", "sa", "asia", "za"};
    // The region is already "eu", so picking 0 first would pass even if nothing reacted. This
    // order makes every pick a change and returns to Europe last.
    for (int i : {3, 1, 4, 2, 0}) {
        dropdown->SetValue(i);
        rt.RunFrames(1);
        EXPECT_EQ(menu->Region, codes[i]);
        EXPECT_EQ(launcher->WantedRegion(), codes[i]);
    }
}

}  // namespace
