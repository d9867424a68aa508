// The pause menu of a mission scene: its settings panel follows the drone that is flying, pushes every
// change to it at once, and pausing freezes game time until the player resumes or leaves.
#include "SettingsFixture.h"

namespace settings_test {
namespace {

using game::SavedSettings;
using ui::Button;
using ui::Dropdown;
using ui::Slider;
using ui::Toggle;

// SpawnPauseMenu has to run before these helpers are used. The button helpers return null when the
// menu or the path is missing, while PausePanel follows pauseRoot directly.
class PauseMenu : public SettingsFixture {
public:
    Button* PauseButton() { return Part<Button>(pauseRoot, "Pause Button"); }
    Button* PanelButton(const std::string& name) {
        return Part<Button>(pauseRoot, "Pause Panel/Window/" + name);
    }
    SceneObject* PausePanel() { return pauseRoot->Find("Pause Panel"); }
};

TEST_F(PauseMenu, ALaunchedDroneTakesTheSettingsAndFollowsLiveChanges) {
    // The choices are stored before the menu is spawned, because the panel reads the store in its
    // start sequence. The drone comes later still and can get them only through the panel.
    prefs().SetInt("FlightMode", 2);
    prefs().SetFloat("Sensitivity", 0.5f);
    prefs().SetInt("InvertPitch", 1);
    SavedSettings* s = SpawnPauseMenu();
    ASSERT_TRUE(s);

    // Launched after the scene started, as the mission launches its drones.
    game::DroneScript* drone = SpawnDrone();
    ASSERT_TRUE(drone);
    // Nobody hands the drone to the panel in this test. The panel finds it during this frame,
    // links it and passes on the three stored values.
    runtime->Frame(0);
    EXPECT_EQ(s->drone.Get(), drone) << "the pause menu should link the drone that is flying";
    EXPECT_EQ(drone->flightModeIndex, 2) << "the launched drone should fly in the stored mode (Acro+)";
    EXPECT_FLOAT_EQ(drone->sensitivity, 0.5f);
    EXPECT_TRUE(drone->invertPitch);

    PauseButton()->Click();
    PanelButton("Settings")->Click();
    Control<Slider>("Sensitivity")->SetValue(1.75f);
    EXPECT_FLOAT_EQ(drone->sensitivity, 1.75f) << "moving the slider should change the flying drone at once";
    Control<Toggle>("Invert Pitch")->SetIsOn(false);
    EXPECT_FALSE(drone->invertPitch) << "the toggle should reach the flying drone at once";
    Control<Dropdown>("Flight Mode")->SetValue(1);
    EXPECT_EQ(drone->flightModeIndex, 1) << "the flight mode should reach the flying drone at once";
    PanelButton("Resume")->Click();

    // The next drone of the mission flies with what the player chose.
    scene().Destroy(&drone->Object());
    // Destruction takes effect during a frame, so one is run before the next drone appears.
    // Otherwise both drones would be in the scene when the panel looks for the one to link.
    runtime->Frame(0);
    game::DroneScript* next = SpawnDrone();
    ASSERT_TRUE(next);
    runtime->Frame(0);
    // The first drone was linked after one frame. Here a second one is allowed, since the panel
    // has to let go of the old drone before it takes up the new one.
    runtime->Frame(0);
    EXPECT_EQ(s->drone.Get(), next);
    EXPECT_EQ(next->flightModeIndex, 1);
    EXPECT_FLOAT_EQ(next->sensitivity, 1.75f);
    EXPECT_FALSE(next->invertPitch);
}

TEST_F(PauseMenu, AStoredModeTheDroneDoesNotKnowNeverReachesIt) {
    SavedSettings* s = SpawnPauseMenu();
    ASSERT_TRUE(s);
    game::DroneScript* drone = SpawnDrone();
    ASSERT_TRUE(drone);
    runtime->Frame(0);
    s->FlightModeChange(1);
    // Mode 1 is set first so that a known mode is in force when 7 arrives. The store then holds 7,
    // while the drone and the drop-down both stay on 1.
    s->FlightModeChange(7);
    EXPECT_EQ(prefs().GetInt("FlightMode", -1), 7) << "the choice is stored as given";
    EXPECT_EQ(drone->flightModeIndex, 1) << "mode 7 would leave the drone without thrust";
    EXPECT_EQ(s->flightModeDropdown->value, 1);
}

TEST_F(PauseMenu, PausingFreezesGameTimeAndResumingRestoresIt) {
    SavedSettings* s = SpawnPauseMenu();
    ASSERT_TRUE(s);
    game::DroneScript* drone = SpawnDrone(Vec3(0, 40, 0));
    ASSERT_TRUE(drone);
    runtime->time.timeScale = 0.5f;  // a slow-motion moment the pause must come back to
    runtime->RunFrames(5);

    PauseButton()->Click();
    EXPECT_TRUE(PausePanel()->ActiveSelf()) << "the pause button should show the pause panel";
    EXPECT_EQ(runtime->time.timeScale, 0.0f) << "the game should stand still while paused";
    const Vec3 before = drone->Object().Position();
    const double gameTime = runtime->time.time;
    // Frames keep running during the pause, and the buttons still answer. Only the scaled clock
    // stops, so thirty frames must leave both the position and the game time exactly as they were.
    runtime->RunFrames(30);
    EXPECT_EQ(drone->Object().Position(), before) << "the drone kept falling in the pause menu";
    EXPECT_EQ(runtime->time.time, gameTime);

    PanelButton("Resume")->Click();
    EXPECT_FALSE(PausePanel()->ActiveSelf());
    EXPECT_EQ(runtime->time.timeScale, 0.5f) << "resuming should bring back the time scale from before";
    runtime->RunFrames(10);
    EXPECT_NE(drone->Object().Position(), before) << "the drone should fly on after resuming";

    PauseButton()->Click();
    PauseButton()->Click();
    // The scale is remembered anew at each pause. Had the second tap paused again instead of
    // resuming, the remembered scale would have become 0 and the game could not have come back to
    // 0.5.
    EXPECT_EQ(runtime->time.timeScale, 0.5f) << "a second tap on the pause button should resume";
}

// The freeze must end however the panel disappears, not just through the Resume button. Each way
// out starts from a new scene at normal speed, so the scale to come back to is 1.
TEST_F(PauseMenu, TimeNeverStaysFrozenWhenThePausePanelGoesAway) {
    struct Case {
        const char* how;
        void (*leave)(PauseMenu&);
    };
    const Case cases[] = {
        {"main menu button", [](PauseMenu& t) { t.PanelButton("Main Menu")->Click(); }},
        {"pause menu hidden", [](PauseMenu& t) { t.pauseRoot->SetActive(false); }},
        {"pause panel hidden", [](PauseMenu& t) { t.PausePanel()->SetActive(false); }},
        {"pause menu destroyed", [](PauseMenu& t) { t.scene().Destroy(t.pauseRoot); }},
    };
    for (const Case& c : cases) {
        runtime->ResetScene("Pause " + std::string(c.how));
        // Spawning also replaces pauseRoot and panelRoot, which still point into the scene of the
        // previous round, so it has to come before any button is looked up.
        SavedSettings* s = SpawnPauseMenu();
        ASSERT_TRUE(s);
        PauseButton()->Click();
        // The round stops here if the pause did not take hold, since a game that never froze would
        // pass the check below for the wrong reason.
        ASSERT_EQ(runtime->time.timeScale, 0.0f);
        c.leave(*this);
        // Hiding and destroying may need a frame to take full effect. A length of zero is enough,
        // because the frame itself must run even when game time does not move.
        runtime->Frame(0);
        EXPECT_EQ(runtime->time.timeScale, 1.0f) << "the game stayed frozen after the " << c.how;
    }
}

TEST_F(PauseMenu, TheSettingsButtonOpensThePanelAndResumingClosesIt) {
    SavedSettings* s = SpawnPauseMenu();
    ASSERT_TRUE(s);
    SceneObject* panel = panelRoot->Find("Panel");
    PauseButton()->Click();
    PanelButton("Settings")->Click();
    EXPECT_TRUE(panel->ActiveSelf()) << "the settings button should open the settings panel";
    // The same call opens and closes the pause menu. The game is paused at this point, so it
    // resumes, and the settings panel opened from the menu has to go with it.
    s->OpenClosePauseMenu();
    EXPECT_FALSE(panel->ActiveSelf()) << "resuming should not leave the settings over the flight";
}

}  // namespace
}  // namespace settings_test
