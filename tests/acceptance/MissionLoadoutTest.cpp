// The loadout picker and the pause menu of the four kamikaze mission scenes, played through taps on the
// shipped widgets: the warhead carousel offers exactly what the stored progress unlocks and hands the
// choice to the mission, the launched drone carries the chosen warhead, and the pause menu stops time,
// lets it run again and leaves for the menu without covering the drone's own controls.
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/menu/DroneSelection.h"
#include "Scripts/menu/ProgressStore.h"
#include "Scripts/menu/SavedSettings.h"
#include "Scripts/modes/MissionScript.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widget.h"
#include "tests/acceptance/GameSession.h"

namespace acceptance {
namespace {

const char* const kMissionScenes[] = {"Mission Field", "Mission Woods", "Mission Village", "Mission Line"};
const char* const kWarheadNames[] = {"PG-7V", "TBG7V", "PG7VR", "OFG7"};

const std::string kLoadout = "/Main Camera/Overview HUD/Loadout";
const std::string kWarheadNext = kLoadout + "/Warhead/Next";
const std::string kWarheadPrevious = kLoadout + "/Warhead/Previous";
const std::string kLaunch = "/Main Camera/Overview HUD/Launch Button";
const std::string kPauseButton = "/Pause Menu/Pause Button";
const std::string kPausePanel = "/Pause Menu/Pause Panel";

// A player in a mission scene: taps on widgets by path, frames at 60 a second.
class MissionPlayer {
public:
    // Kamikaze lock mask stored before the scene starts; none leaves the key absent.
    explicit MissionPlayer(std::optional<int> kamikazeLocks = std::nullopt) : game_(FreshDataDir()) {
        if (!game_.Started()) return;
        if (kamikazeLocks)
            game::ProgressStore::Of(game_.Runtime())
                .SetInt(game::keys::KamikazeWarheadLockStatus, *kamikazeLocks);
    }

    GameSession& Game() { return game_; }
    engine::Runtime& Rt() { return game_.Runtime(); }
    engine::Scene& Scene() { return game_.Scene(); }

    // Loads the scene and runs its first frames, so the picker has handed its first choice over.
    bool Enter(const std::string& scene) {
        if (!game_.Started() || !game_.Load(scene)) return false;
        Frames(3);
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Rt().Frame(1.0f / 60.0f);
    }
    void Tap(const std::string& path) {
        ASSERT_TRUE(Scene().Find(path)) << "no widget " << path << " in " << Scene().Name();
        engine::input::InputEvent e;
        e.kind = engine::input::InputEventKind::TapWidget;
        e.text = path;
        engine::input::InputSystem::Of(Rt())->Inject(e);
        Frames(3);
    }
    bool Until(const std::function<bool()>& done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frames(1);
            // Background loads finish on a worker thread.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    game::DroneSelection* Picker() {
        engine::SceneObject* o = Scene().Find(kLoadout);
        return o ? o->Get<game::DroneSelection>() : nullptr;
    }
    game::MissionScript* Mission() { return Scene().FindComponent<game::MissionScript>(); }
    std::string ShownWarheadName() {
        engine::SceneObject* o = Scene().Find(kLoadout + "/Warhead/Name");
        auto* label = o ? o->Get<engine::ui::TextLabel>() : nullptr;
        return label ? label->text : "(no name label)";
    }
    // The warhead pictures on show, by index.
    std::vector<int> ShownWarheadPictures() {
        std::vector<int> shown;
        for (int i = 0; i < 4; ++i)
            if (engine::SceneObject* o = Scene().Find(kLoadout + "/Warhead/" + kWarheadNames[i]);
                o && o->ActiveSelf())
                shown.push_back(i);
        return shown;
    }

private:
    GameSession game_;
};

// Every mission scene: the picker is wired to its mission, a tap on the warhead arrow skips a locked
// warhead, the mission follows each step, and the drone launched afterwards carries that warhead.
TEST(MissionLoadout, EveryMissionHandsTheChosenWarheadToItsDrone) {
    for (const char* sceneName : kMissionScenes) {
        SCOPED_TRACE(sceneName);
        // TBG7V and OFG7 locked (bits 1 and 3): the arrow must jump from PG-7V straight to PG7VR.
        MissionPlayer p(0b1010);
        ASSERT_TRUE(p.Enter(sceneName));
        game::DroneSelection* picker = p.Picker();
        game::MissionScript* mission = p.Mission();
        ASSERT_TRUE(picker) << "the overview shows no loadout picker";
        ASSERT_TRUE(mission);
        EXPECT_EQ(picker->missionScript.Get(), mission) << "the picker hands its choice to no mission";
        EXPECT_EQ(mission->droneSelected, 0);
        EXPECT_EQ(mission->drone, "Kamikaze Drone");
        EXPECT_EQ(p.ShownWarheadName(), "PG-7V");

        p.Tap(kWarheadNext);
        EXPECT_EQ(picker->currentDroneSecondaryIndex, 2) << "the arrow stopped on a locked warhead";
        EXPECT_EQ(mission->droneSelected, 2) << "the mission did not follow the picker";
        EXPECT_EQ(p.ShownWarheadName(), "PG7VR");
        EXPECT_EQ(p.ShownWarheadPictures(), std::vector<int>{2});
        auto* damage = p.Scene().Find(kLoadout + "/Damage Slider")->Get<engine::ui::Slider>();
        ASSERT_TRUE(damage);
        EXPECT_FLOAT_EQ(damage->value, 80) << "the damage bar does not show PG7VR's damage";

        p.Tap(kLaunch);
        auto* drone = p.Scene().FindComponent<game::DroneScript>();
        ASSERT_TRUE(drone) << "Launch put no drone in the air after a warhead was chosen";
        p.Frames(2);
        EXPECT_EQ(drone->explosion, "Explosion PG7VR")
            << "the drone flew with another warhead than the chosen one";
        EXPECT_EQ(drone->droneDamage, drone->droneDamages.at(2));
        EXPECT_FLOAT_EQ(drone->penetrationDistance, drone->penetrationDistances.at(2));
        ASSERT_EQ(drone->warheadModel.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(drone->warheadModel[i]->ActiveSelf(), i == 2) << "warhead model " << kWarheadNames[i];
        EXPECT_FALSE(p.Scene().Find(kLoadout)->ActiveInHierarchy()) << "the picker stays on screen in flight";
    }
}

// Which warheads the arrows offer for the locks in the store; tapping right walks them in order and wraps,
// tapping left from the first goes to the last.
TEST(MissionLoadout, OffersOnlyTheUnlockedWarheads) {
    struct Case {
        const char* stored;
        std::optional<int> mask;  // none: the key is absent
        bool menuFirstStart;      // the menu's own first start writes the locks
        std::vector<int> offered;
    };
    const Case cases[] = {
        {"as the menu's first start writes them", std::nullopt, true, {0}},
        {"absent key (reads as nothing locked)", std::nullopt, false, {0, 1, 2, 3}},
        {"nothing locked", 0, false, {0, 1, 2, 3}},
        {"TBG7V and PG7VR locked", 0b0110, false, {0, 3}},
        {"only OFG7 locked", 0b1000, false, {0, 1, 2}},
        {"every warhead locked", 0b1111, false, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        MissionPlayer p(c.mask);
        if (c.menuFirstStart) {
            ASSERT_TRUE(p.Enter("Menu"));
            ASSERT_TRUE(game::ProgressStore::Of(p.Rt()).Has(game::keys::KamikazeWarheadLockStatus))
                << "the menu's first start wrote no kamikaze locks";
        }
        ASSERT_TRUE(p.Enter("Mission Field"));
        game::MissionScript* mission = p.Mission();
        ASSERT_TRUE(p.Picker() && mission);

        std::vector<int> walked{mission->droneSelected};
        for (size_t i = 0; i < c.offered.size(); ++i) {
            p.Tap(kWarheadNext);
            walked.push_back(mission->droneSelected);
            EXPECT_EQ(p.ShownWarheadName(), kWarheadNames[mission->droneSelected])
                << "the picker names another warhead than the one the mission will launch";
        }
        std::vector<int> expected = c.offered;
        expected.push_back(c.offered.front());  // one lap brings the first one back
        EXPECT_EQ(walked, expected) << "the right arrow offered other warheads than the store unlocks";

        p.Tap(kWarheadPrevious);
        EXPECT_EQ(mission->droneSelected, c.offered.back())
            << "the left arrow did not wrap to the last warhead";
    }
}

// The pause button freezes a flying drone and RESUME lets it fly on; the settings reach that drone.
TEST(MissionPause, PauseStopsTimeAndResumeRestoresIt) {
    MissionPlayer p;
    ASSERT_TRUE(p.Enter("Mission Woods"));
    p.Tap(kLaunch);
    auto* drone = p.Scene().FindComponent<game::DroneScript>();
    ASSERT_TRUE(drone);
    // High over the field, where nothing but the pause holds it still.
    drone->Object().SetPosition(drone->Object().Position() + engine::Vec3(0, 30, 0));
    p.Frames(5);
    auto* settings = p.Scene().Find("/Pause Menu/Settings Panel")->Get<game::SavedSettings>();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->drone.Get(), drone) << "the pause menu's settings are not linked to the flying drone";

    p.Tap(kPauseButton);
    EXPECT_EQ(p.Rt().time.timeScale, 0) << "the pause button did not stop time";
    EXPECT_TRUE(p.Scene().Find(kPausePanel)->ActiveInHierarchy()) << "the pause button showed no pause menu";
    const engine::Vec3 frozenAt = drone->Object().Position();
    const double gameTime = p.Rt().time.time;
    p.Frames(30);
    EXPECT_EQ(p.Rt().time.time, gameTime) << "game time ran on behind the pause menu";
    EXPECT_EQ(drone->Object().Position(), frozenAt) << "the drone kept falling while paused";

    p.Tap(kPausePanel + "/Window/Resume");
    EXPECT_EQ(p.Rt().time.timeScale, 1) << "RESUME left the game frozen";
    EXPECT_FALSE(p.Scene().Find(kPausePanel)->ActiveInHierarchy());
    p.Frames(30);
    EXPECT_GT(p.Rt().time.time, gameTime);
    EXPECT_NE(drone->Object().Position(), frozenAt) << "the drone stayed frozen after RESUME";
}

TEST(MissionPause, MainMenuLeavesForTheMenu) {
    MissionPlayer p;
    ASSERT_TRUE(p.Enter("Mission Village"));
    p.Tap(kPauseButton);
    ASSERT_EQ(p.Rt().time.timeScale, 0);
    p.Tap(kPausePanel + "/Window/Main Menu");
    EXPECT_EQ(p.Rt().time.timeScale, 1) << "MAIN MENU left time frozen, so the way out never counts down";
    EXPECT_TRUE(p.Until([&] { return p.Scene().Name() == "Menu"; }, 60))
        << "MAIN MENU never reached the menu";
}

// On every screen shape a phone or desktop has, the pause button keeps clear of the drone's readouts and
// buttons and of the kill feed, so a thumb aiming at MENU or a crosshair never pauses the game instead.
TEST(MissionPause, PauseButtonClearsTheDroneHudAndKillFeed) {
    MissionPlayer p;
    ASSERT_TRUE(p.Enter("Mission Line"));
    p.Tap(kLaunch);
    auto* drone = p.Scene().FindComponent<game::DroneScript>();
    ASSERT_TRUE(drone);
    engine::SceneObject* hud = drone->Object().Find("HUD");
    engine::SceneObject* feed = p.Scene().Find("/Drone Display/Kill Feed");
    engine::SceneObject* pause = p.Scene().Find(kPauseButton);
    ASSERT_TRUE(hud && feed && pause);

    auto overlap = [](engine::Vec4 a, engine::Vec4 b) {
        return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
    };
    const engine::Vec2 screens[] = {{1920, 1080}, {1280, 720},  {2400, 1080},
                                    {2960, 1440}, {1440, 1080}, {2732, 2048}};
    for (engine::Vec2 screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        engine::input::InputEvent e;
        e.kind = engine::input::InputEventKind::ScreenSize;
        e.value = screen;
        engine::input::InputSystem::Of(p.Rt())->Inject(e);
        p.Frames(2);
        engine::ui::UiSystem::Of(p.Rt())->Layout();
        auto* button = pause->Get<engine::ui::Widget>();
        ASSERT_TRUE(button && button->OnScreen());
        const engine::Vec4 at = button->ScreenRect();
        EXPECT_GE(std::min(at.z, at.w), 48 * screen.y / 1080) << "the pause button is too small to hit";

        std::vector<engine::SceneObject*> others{feed};
        for (size_t i = 0; i < hud->ChildCount(); ++i)
            others.push_back(hud->Child(i));
        for (engine::SceneObject* other : others) {
            auto* w = other->Get<engine::ui::Widget>();
            if (!w || !w->OnScreen()) continue;
            EXPECT_FALSE(overlap(at, w->ScreenRect())) << "the pause button covers " << other->Path();
        }
    }
}

}  // namespace
}  // namespace acceptance
