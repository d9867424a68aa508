// The launcher drone and a loitering munition flown in the shipped scenes through scripted input: a bought
// Lancet picked in a mission's loadout, launched and steered by taps into a vehicle; a launcher drone that
// fires both rockets into a parked vehicle and hands the view to the observation drone.
#include <algorithm>

#include "Scripts/drones/Lancet.h"
#include "Scripts/drones/LauncherDrone.h"
#include "Scripts/drones/RocketScript.h"
#include "Scripts/menu/ProgressStore.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/targets/Vehicle.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/TextLabel.h"
#include "tests/acceptance/GameSession.h"

namespace acceptance {
namespace {

// Runs two sessions on one data directory: the first only writes the purchases, the second plays
// the mission with them. The test injects no input itself. The input file given to the second
// session does the picking, launching and steering, while the loop below advances frames and
// watches.
TEST(LoiteringStrike, ABoughtLancetSteeredByTapsDestroysTheBtr) {
    const std::string dataDir = FreshDataDir();
    {
        // The progress a player has after buying the Lancet and no rockets.
        GameSession setup(dataDir);
        ASSERT_TRUE(setup.Started());
        game::ProgressStore store = game::ProgressStore::Of(setup.Runtime());
        store.SetInt(game::keys::LancetPurchased, 1);
        store.SetInt(game::keys::LauncherWarheadLockStatus, 0b11);
        // The directory is all the two sessions share, so the purchases have to be written out
        // before the block ends and destroys this one.
        store.Flush();
    }
    GameSession game(dataDir, std::string(STRIKEFEED_TEST_DATA_DIR) + "/lancet-strike.json");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.Load("Mission Field"));
    engine::Runtime& rt = game.Runtime();
    engine::SceneObject* btr = game.Scene().Find("/Maps/Map 1/Targets 1/BTR-80");
    ASSERT_TRUE(btr);
    auto* vehicle = btr->Get<game::Vehicle>();
    ASSERT_TRUE(vehicle);
    auto* mission = game.Scene().FindComponent<game::MissionScript>();
    ASSERT_TRUE(mission);

    rt.Frame(1.0f / 60.0f);  // the mission takes the carrier's callsign on its first frame
    mission->callsign = "VIPER";
    engine::Handle<engine::SceneObject> munition;
    bool launched = false;
    // An empty handle means two things here: no Lancet yet, or a Lancet that is gone. `launched`
    // tells them apart; without it the loop would end before its first frame. The 20 s limit
    // covers a launch or a strike that never comes.
    while (rt.time.unscaledTime < 20 && !(launched && !munition)) {
        rt.Frame(1.0f / 60.0f);
        if (!launched)
            if (auto* l = game.Scene().FindComponent<game::Lancet>()) {
                // A handle rather than the pointer, because the munition is destroyed during the
                // loop and the handle then reads as empty.
                munition = l->Object().Self();
                launched = true;
                EXPECT_EQ(l->callsign ? l->callsign->text : "(no label)", "VIPER")
                    << "the Lancet's display lost the player's callsign";
            }
    }
    EXPECT_EQ(mission->drone, "Lancet") << "the loadout did not hand the Lancet to the mission";
    // Must come before the next check: a handle that was never filled is empty too, and would pass
    // there as a strike.
    ASSERT_TRUE(launched) << "Launch put no Lancet in the air";
    ASSERT_FALSE(munition) << "the Lancet never struck anything";
    EXPECT_TRUE(vehicle->isDead) << "the Lancet's hit did not destroy the BTR-80 (" << vehicle->Health
                                 << " left)";
    EXPECT_TRUE(game.Scene().Find("/Observation Drone")->ActiveSelf())
        << "the view should pass to the observation drone";
}

// The input file flies the drone and fires; the loop samples the scene after each frame, since
// rockets and hits are gone by the end. It stops short of the NEXT press, so the checks between
// the loop and the last frames see the state the rockets alone produced.
TEST(LauncherStrike, BothRocketsIntoTheBtrThenTheViewPassesToTheObservationDrone) {
    GameSession game(FreshDataDir(), std::string(STRIKEFEED_TEST_DATA_DIR) + "/launcher-strike.json");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.Load("Mission Field"));
    engine::Runtime& rt = game.Runtime();
    engine::SceneObject* btr = game.Scene().Find("/Maps/Map 1/Targets 1/BTR-80");
    ASSERT_TRUE(btr);
    auto* vehicle = btr->Get<game::Vehicle>();
    auto* mission = game.Scene().FindComponent<game::MissionScript>();
    ASSERT_TRUE(vehicle && mission);
    rt.Frame(1.0f / 60.0f);  // the mission takes the carrier's callsign on its first frame
    mission->callsign = "VIPER";
    engine::Handle<engine::SceneObject> launcher;
    std::vector<engine::Handle<engine::SceneObject>> rockets;
    int hits = 0;
    float health = vehicle->Health;
    int linesOnLauncher = 0;
    // NEXT is pressed at 10 s.
    while (rt.time.unscaledTime < 9.9) {
        rt.Frame(1.0f / 60.0f);
        if (!launcher)
            if (auto* l = game.Scene().FindComponent<game::LauncherDrone>()) {
                launcher = l->Object().Self();
                EXPECT_EQ(l->callsign ? l->callsign->text : "(no label)", "VIPER")
                    << "the launcher's display lost the player's callsign";
            }
        // Adds each rocket once, by object identity. Handles of spent rockets stay in the list, so
        // its final size is the number seen in flight, not the number still there.
        for (auto* r : game.Scene().FindComponents<game::RocketScript>())
            if (std::none_of(rockets.begin(), rockets.end(),
                             [&](auto& h) { return h.Get() == &r->Object(); }))
                rockets.push_back(r->Object().Self());
        // Counts frames in which health fell, not rockets: 100, 60, 60, 0 would give 2, but two
        // strikes within one frame would give 1.
        if (vehicle->Health < health) ++hits;
        health = vehicle->Health;
        // Once the launcher is gone the last count stays as it was.
        if (auto* l = launcher ? launcher->Get<game::LauncherDrone>() : nullptr)
            linesOnLauncher = static_cast<int>(l->killfeed->spawnedLines.size());
    }
    EXPECT_EQ(mission->drone, "Launcher Drone") << "the loadout did not hand the launcher to the mission";
    // Has to stop the test on failure, as the NEXT button is looked up through this handle below.
    ASSERT_TRUE(launcher) << "Launch put no launcher drone in the air";
    EXPECT_EQ(rockets.size(), 2u) << "the launcher should fire exactly its two rockets";
    EXPECT_EQ(hits, 2) << "both rockets should strike the BTR-80";
    EXPECT_TRUE(vehicle->isDead) << "the rockets did not destroy the BTR-80 (" << vehicle->Health << " left)";
    EXPECT_GE(linesOnLauncher, 1) << "the launcher's own kill feed got no line of its hits";
    EXPECT_TRUE(launcher->Find("HUD/Next Button")->ActiveSelf()) << "no NEXT button after the last rocket";
    EXPECT_FALSE(game.Scene().Find("/Observation Drone")->ActiveSelf()) << "a rocket hit switched the view";

    // From about 9.9 s this runs to about 10.4 s, past the press at 10 s.
    rt.RunSeconds(0.5);
    EXPECT_FALSE(launcher) << "NEXT should remove the launcher";
    EXPECT_TRUE(game.Scene().Find("/Observation Drone")->ActiveSelf())
        << "NEXT should hand the view to the observation drone";
}

}  // namespace
}  // namespace acceptance
