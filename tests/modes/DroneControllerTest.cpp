/*
 * Loads a small level from scene data and checks how the drone roster launches drones, credits
 * rewards, announces kills and leads back to the menu. Load has to run first in a test, as it
 * builds the level for one mode, runs a frame so the objects can start, and fills the roster and
 * carrier pointers. The mode decides the pay: a mission pays vehicles in full, free play pays a
 * fifth of vehicles and soldiers, and the range pays nothing for soldiers. Tests that expect to
 * leave the level call AddMenu, since the menu scene exists only then.
 */
#include <string>

#include "ModesFixture.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/MissionScript.h"
#include "tests/support/GameRuntime.h"

namespace modestest {
namespace {

using game::DataCarrier;
using game::DroneController;

enum class Mode { Mission, Freeplay, Range };

// A level as the scene files wire it: the drone display's feed, three pre-placed drones (the first in
// the air), the observation drone, the level's own carrier and the roster; in a mission also the
// mission controller, in free play the free-play controller; the training range has neither.
Json LevelScene(Mode mode) {
    Json scene = Json::parse(R"({"scene": "Level", "objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Kill Feed", "components": [{"type": "Widget"},
                {"type": "KillFeed", "feed": {"ref": "/Canvas/Kill Feed"}, "feedElement": {"ref": "/Canvas/Line Template"}}]},
            {"name": "Line Template", "components": [{"type": "Widget"}, {"type": "TextLabel"},
                {"type": "KillFeedElement", "text": {"ref": "/Canvas/Line Template"}}]}]},
        {"name": "Drone 1"},
        {"name": "Drone 2", "active": false},
        {"name": "Drone 3", "active": false},
        {"name": "Bayraktar"},
        {"name": "Data Carrier", "components": [{"type": "DataCarrier"}]},
        {"name": "Roster", "components": [{"type": "DroneController",
            "drones": [{"ref": "/Drone 1"}, {"ref": "/Drone 2"}, {"ref": "/Drone 3"}],
            "bayraktar": {"ref": "/Bayraktar"}, "killFeed": {"ref": "/Canvas/Kill Feed"}}]}]})");
    // The roster is the seventh object in the list, hence index 6. The controllers below are
    // appended after it so that this index holds, and a new object placed before the roster would
    // shift it.
    auto& roster = scene["objects"][6]["components"][0];
    roster["isFreeplay"] = mode == Mode::Freeplay;
    roster["isMission"] = mode == Mode::Mission;
    if (mode == Mode::Freeplay) {
        scene["objects"].push_back({{"name", "Free Play"}, {"components", {{{"type", "Freeplay"}}}}});
        // The roster finds its controller by path, so the name given to the object and the
        // reference have to agree.
        roster["freeplayScript"] = {{"ref", "/Free Play"}};
    } else if (mode == Mode::Mission) {
        scene["objects"].push_back({{"name", "Mission"}, {"components", {{{"type", "MissionScript"}}}}});
        roster["missionScript"] = {{"ref", "/Mission"}};
    }
    return scene;
}

class DroneControllerTest : public ModesTest {
protected:
    void Load(Mode mode) {
        rt.Content().AddScene("Level", LevelScene(mode));
        std::vector<ContentError> errors;
        // When the scene data does not load, the first content error becomes the failure message.
        // This helps with a mistyped component or reference in the JSON above.
        ASSERT_TRUE(rt.LoadSceneNow("Level", &errors)) << (errors.empty() ? "" : errors[0].Text());
        rt.RunFrames(1);
        roster = scene().FindComponent<DroneController>();
        ASSERT_NE(roster, nullptr);
        // The carrier is taken from the roster and not from the level's own object, because a
        // carrier that came from the menu takes precedence and the level's one then disappears.
        carrier = roster->dataCarrier.Get();
        ASSERT_NE(carrier, nullptr) << "the roster found no carrier to credit";
    }
    void AddMenu() {
        // The menu has a carrier too, so coming back also tests that the one with the results wins
        // over the fresh one.
        rt.Content().AddScene("Menu", Json::parse(R"({"scene": "Menu", "objects": [
            {"name": "Data Carrier", "components": [{"type": "DataCarrier"}]}]})"));
    }
    bool WaitForScene(const std::string& name) { return game_test::WaitForScene(rt, name); }
    game::KillFeed* Feed() { return roster->killFeed.Get(); }

    DroneController* roster = nullptr;
    DataCarrier* carrier = nullptr;
};

TEST_F(DroneControllerTest, FreePlayPaysAFifthOfEachVehicle) {
    Load(Mode::Freeplay);
    struct Case {
        int reward, paid;
    };
    // The fifth is a whole-number division that drops the rest: 250 pays 50, 7 pays 1, and 4 pays
    // nothing at all.
    for (Case c : {Case{250, 50}, Case{7, 1}, Case{4, 0}}) {
        carrier->ResetValues();
        // The roster keeps a running total of its own, which the carrier's reset does not touch,
        // so both are cleared before the next case.
        roster->MoneyEarned = 0;
        roster->AssignCorrectVehicleMoney("T-72", c.reward);
        EXPECT_EQ(carrier->t72Earned, c.paid) << "a " << c.reward << " reward in free play";
        // The type's counter and the two totals must get the same reduced sum. If one of them took
        // the full reward, the debrief's rows would not add up to its total.
        EXPECT_EQ(carrier->MoneyEarned, c.paid) << "the debrief pays a different sum";
        EXPECT_EQ(roster->MoneyEarned, c.paid);
        EXPECT_EQ(carrier->t72, 0) << "crediting money counted a kill";
    }
}

TEST_F(DroneControllerTest, AMissionPaysEachVehicleInFullOnItsOwnCounter) {
    Load(Mode::Mission);
    roster->AssignCorrectVehicleMoney("M1A1", 250);
    roster->AssignCorrectVehicleMoney("MT-LB 6MB", 120);
    // The same type is credited a second time to show that rewards add up: 250 + 250 = 500 for the
    // type, and 620 together with the 120 for the other vehicle.
    roster->AssignCorrectVehicleMoney("M1A1", 250);
    EXPECT_EQ(carrier->abramsEarned, 500);
    EXPECT_EQ(carrier->mtlb6mbEarned, 120);
    EXPECT_EQ(carrier->mtlbEarned, 0) << "an MT-LB 6MB was paid as a plain MT-LB";
    EXPECT_EQ(carrier->MoneyEarned, 620);
    EXPECT_EQ(roster->MoneyEarned, 620);
}

// The names include near misses, such as a missing hyphen, a small letter and a trailing space.
// They have to be turned down before any total grows, or money would appear that belongs to no
// type.
TEST_F(DroneControllerTest, SomethingThatIsNoVehicleTypeEarnsNothing) {
    Load(Mode::Mission);
    for (const char* name : {"T72", "t-72", "T-72 ", "", "Infantry", "Drone 1"})
        roster->AssignCorrectVehicleMoney(name, 250);
    EXPECT_EQ(carrier->MoneyEarned, 0);
    EXPECT_EQ(roster->MoneyEarned, 0);
    EXPECT_EQ(carrier->t72Earned + carrier->infantryEarned, 0);
}

TEST_F(DroneControllerTest, SoldiersAreAnnouncedAlwaysAndPaidOnlyInFreePlay) {
    Load(Mode::Mission);
    // In a mission the soldier credits its own kill, so the roster only posts the line. The
    // carrier's counters therefore stay at zero in this test.
    roster->InfantryKilled("Infantry", 100);
    EXPECT_EQ(carrier->infantryEarned, 0) << "a mission soldier was paid twice (it credits itself)";
    EXPECT_EQ(carrier->MoneyEarned, 0);
    ASSERT_EQ(Feed()->spawnedLines.size(), 1u) << "the kill was not announced";
    auto* label = Feed()->spawnedLines[0]->Get<TextLabel>();
    EXPECT_EQ(label->text, "SOLDIER ELIMINATED");
    EXPECT_EQ(label->gradientBottomLeft, (Vec4{1, 0, 0.009498596f, 1})) << "the line is not red";
    // Right after the call the line exists but is not active yet, so the announcement is checked
    // through the feed's list and not by what is visible.
    EXPECT_FALSE(Feed()->spawnedLines[0]->ActiveSelf());
}

TEST_F(DroneControllerTest, FreePlaySoldiersPayAFifthByKind) {
    Load(Mode::Freeplay);
    roster->InfantryKilled("Infantry", 100);
    // A fifth of 52 is 10.4, and the fraction is dropped. With the 20 for the first soldier that
    // makes 30, and the unknown kind adds a line to the feed but no money.
    roster->InfantryKilled("Sniper", 52);
    roster->InfantryKilled("Officer", 500);  // no such kind: announced, not paid
    EXPECT_EQ(carrier->infantryEarned, 20);
    EXPECT_EQ(carrier->sniperEarned, 10);
    EXPECT_EQ(carrier->MoneyEarned, 30);
    EXPECT_EQ(roster->MoneyEarned, 30);
    EXPECT_EQ(Feed()->spawnedLines.size(), 3u);
}

TEST_F(DroneControllerTest, LaunchingTheNextDroneStartsItWithAClearFeed) {
    Load(Mode::Mission);
    Feed()->Post("Red", "VEHICLE DESTROYED");
    // The handle turns empty once its object is gone, so it can be checked after the feed was
    // cleared, where a plain pointer could not.
    Handle<SceneObject> oldLine = Feed()->spawnedLines[0];
    roster->LaunchNewDrone();
    // The cleared lines are destroyed during a frame, so the handle is checked after one has run.
    rt.RunFrames(1);
    EXPECT_EQ(roster->i, 1);
    EXPECT_TRUE(scene().Find("/Drone 2")->ActiveSelf()) << "the second drone did not launch";
    EXPECT_FALSE(scene().Find("/Drone 3")->ActiveSelf());
    EXPECT_FALSE(scene().Find("/Bayraktar")->ActiveSelf()) << "the observation drone stayed on screen";
    EXPECT_FALSE(oldLine) << "the last drone's kill lines carried over";
    EXPECT_TRUE(Feed()->spawnedLines.empty());

    roster->LaunchNewDrone();
    EXPECT_TRUE(scene().Find("/Drone 3")->ActiveSelf());
    // Out of drones: pressing again launches nothing and breaks nothing.
    roster->LaunchNewDrone();
    // The index started at 0 for the drone already in the air and now stands at 3, one past the
    // last drone, so it must not be used to look up a drone without a range check.
    EXPECT_EQ(roster->i, 3);
}

TEST_F(DroneControllerTest, BackToTheMenuFromAMissionGoesThroughTheMission) {
    AddMenu();
    Load(Mode::Mission);
    auto* mission = roster->missionScript.Get();
    ASSERT_NE(mission, nullptr);
    // In a mission the roster hands the return over to the mission controller, which records the
    // result on the carrier before the menu loads.
    roster->MainMenu();
    EXPECT_TRUE(mission->menuStarted) << "the mission's end did not run";
    EXPECT_TRUE(carrier->isMission);
    EXPECT_EQ(carrier->missionStatus, "SUCCESS") << "the mission recorded no result";
    EXPECT_FALSE(carrier->isFreeplay) << "a mission's results were marked as free play";
    // The change of scene does not happen within the call, so the test runs the game until the
    // menu is there. The carrier is checked before that, while the level is still loaded.
    EXPECT_TRUE(WaitForScene("Menu")) << "the mission did not lead back to the menu";
}

TEST_F(DroneControllerTest, BackToTheMenuFromFreePlayMarksTheResultsAndLoadsTheMenu) {
    AddMenu();
    Load(Mode::Freeplay);
    roster->AssignCorrectVehicleMoney("VAB", 500);
    roster->MainMenu();
    EXPECT_TRUE(carrier->isFreeplay);
    ASSERT_TRUE(WaitForScene("Menu")) << "the menu never came";
    rt.RunFrames(1);
    // The carrier is kept across scenes, so the pointer from the level is still good in the menu,
    // and the menu's own carrier has given way. The 500 reward arrives as 100.
    EXPECT_EQ(DataCarrier::GetInstance(), carrier) << "the results did not reach the menu";
    EXPECT_EQ(carrier->vabEarned, 100);
}

// The training range's roster belongs to no mode: its way back leaves the carrier as the menu left it.
TEST_F(DroneControllerTest, BackToTheMenuFromTheRangeLeavesTheCarrierAlone) {
    AddMenu();
    Load(Mode::Range);
    carrier->callsign = "VIPER";
    // The reward of 200 must leave no trace, because the roster is in neither mode. Had the range
    // counted as free play, the carrier would hold 40.
    roster->InfantryKilled("Infantry", 200);
    roster->MainMenu();
    ASSERT_TRUE(WaitForScene("Menu")) << "the menu never came";
    rt.RunFrames(1);
    ASSERT_EQ(DataCarrier::GetInstance(), carrier);
    EXPECT_FALSE(carrier->isFreeplay) << "the range's return was taken for the end of free play";
    EXPECT_FALSE(carrier->isMission);
    EXPECT_FALSE(carrier->hasStats);
    EXPECT_EQ(carrier->MoneyEarned, 0);
    EXPECT_EQ(carrier->infantryEarned, 0);
    EXPECT_EQ(carrier->callsign, "VIPER");
}

TEST_F(DroneControllerTest, WithoutAMenuSceneTheGameStaysWhereItIs) {
    Load(Mode::Freeplay);
    LogCapture log;
    // AddMenu was not called, so there is no menu scene to load. The request ends in a warning and
    // the level keeps running.
    roster->MainMenu();
    rt.RunFrames(3);
    EXPECT_EQ(scene().Name(), "Level");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Menu"));

    auto* mission = scene().CreateObject("Mission")->Add<game::MissionScript>();
    // The first warning is cleared away, or it would satisfy the check meant for the mission's own
    // call. This mission is not linked to the roster and is called directly.
    log.Clear();
    mission->MainMenu();
    rt.RunFrames(3);
    // The mission's end is recorded even though the scene cannot change, so the results do not
    // depend on the menu loading.
    EXPECT_TRUE(carrier->isMission) << "the mission's end did not run";
    EXPECT_EQ(scene().Name(), "Level");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Menu"));
}

TEST_F(DroneControllerTest, TheRosterCreditsTheCarrierThatCameFromTheMenu) {
    AddMenu();
    // The menu is loaded first so that its carrier holds the shared instance by the time the level
    // arrives with another one.
    ASSERT_TRUE(rt.LoadSceneNow("Menu"));
    DataCarrier* fromMenu = DataCarrier::GetInstance();
    ASSERT_NE(fromMenu, nullptr);
    fromMenu->callsign = "VIPER";
    Load(Mode::Mission);  // the level brings its own carrier, which gives way
    EXPECT_EQ(carrier, fromMenu) << "the roster credits a carrier that is about to vanish";
    roster->AssignCorrectVehicleMoney("BTR-82", 300);
    // The level's surplus carrier is gone after this frame at the latest. A reward credited to
    // that one would be lost with it, so the 300 is looked up on the menu's carrier.
    rt.RunFrames(1);
    EXPECT_EQ(fromMenu->btr82Earned, 300);
    EXPECT_EQ(fromMenu->callsign, "VIPER");
}

}  // namespace
}  // namespace modestest
