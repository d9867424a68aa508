// The shipped dropper mission scenes as the game plays them: each mission's group becomes the targets,
// every target reports to the scene's controller, the briefing's hook pickers load the bomber, and START
// hands the view to it.
#include <string>

#include "Scripts/drones/DropperDrone.h"
#include "Scripts/drones/GrenadeScript.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DropperMissionScript.h"
#include "Scripts/targets/BombedVehicle.h"
#include "Scripts/targets/StationarySoldier.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/TextLabel.h"
#include "tests/acceptance/GameSession.h"

namespace drone_test {
namespace {

using engine::SceneObject;

// Loads the real scenes in a full game session and checks what the mission controller makes of
// them. Enter fills the carrier first and loads the scene second, so the chosen mission and the
// lock flags are in place when the controller starts. One test then inspects the targets of every
// mission in both scenes. The other works the briefing by tapping widgets, follows the loadout
// into the drone and drops a grenade from it.
struct Place {
    const char* scene;
    int sceneIndex;
};
const Place kPlaces[] = {{"Dropper Field", 0}, {"Dropper Village", 1}};

class DropperScene : public ::testing::Test {
protected:
    DropperScene() : game_(acceptance::FreshDataDir()) {}

    // Enters `scene` as the menu leaves it: a carrier holding the chosen mission and the unlock flags.
    game::DropperMissionScript* Enter(const std::string& scene, int mission, std::vector<bool> locked) {
        EXPECT_TRUE(game_.Started());
        // The carrier outlives a scene change, so within a test only the first Enter creates one;
        // later calls overwrite the choice on the same object.
        carrier_ = game::DataCarrier::GetInstance();  // the one kept from the previous scene
        if (!carrier_) carrier_ = game_.Scene().CreateObject("Data Carrier")->Add<game::DataCarrier>();
        carrier_->missionIndex = mission;
        // A true entry locks the munition at that index, despite the field's name: {false, false,
        // true, false} closes only index 2, the RKG-3.
        carrier_->unlockedWarheadBomber = std::move(locked);
        if (!game_.Load(scene)) return nullptr;
        // Gives the scene's objects their first frames, so the mission has chosen its targets
        // before the caller looks at it.
        Frames(3);
        return game_.Scene().FindComponent<game::DropperMissionScript>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            game_.Runtime().Frame(1.0f / 60.0f);
    }
    // The path doubles as the widget's place in the scene and as the event's text. A failed ASSERT
    // here leaves only this helper; the calling test carries on.
    void Tap(const std::string& path) {
        ASSERT_TRUE(game_.Scene().Find(path)) << "no widget " << path;
        engine::input::InputEvent e;
        e.kind = engine::input::InputEventKind::TapWidget;
        e.text = path;
        engine::input::InputSystem::Of(game_.Runtime())->Inject(e);
        // The tap is only queued by Inject, so frames must run before its effect can be checked.
        Frames(2);
    }

    acceptance::GameSession game_;
    game::DataCarrier* carrier_ = nullptr;
};

TEST_F(DropperScene, EveryMissionsTargetsReportToTheController) {
    for (const Place& p : kPlaces)
        for (int m = 0; m < 3; ++m) {
            SCOPED_TRACE(std::string(p.scene) + ", mission " + std::to_string(m + 1));
            game::DropperMissionScript* mission = Enter(p.scene, m, {false, true, true, true});
            ASSERT_TRUE(mission);
            EXPECT_EQ(mission->sceneIndex, p.sceneIndex);
            // Also keeps the loop below from passing on an empty list.
            ASSERT_GE(mission->vehicles.size(), 3u);
            EXPECT_EQ(mission->left, static_cast<int>(mission->vehicles.size()));
            EXPECT_EQ(mission->leftText->text, "Left: " + std::to_string(mission->left));
            for (const auto& h : mission->vehicles) {
                SceneObject* t = h.Get();
                ASSERT_TRUE(t);
                EXPECT_TRUE(t->ActiveInHierarchy()) << t->Name();
                // Vehicles and soldiers hold their link to the mission in different fields, so
                // each kind is checked through its own.
                if (auto* v = t->Get<game::BombedVehicle>()) {
                    EXPECT_EQ(v->missionScript.Get(), mission) << t->Name();
                } else {
                    auto* s = t->Get<game::StationarySoldier>();
                    ASSERT_TRUE(s) << t->Name() << " is neither a vehicle nor a soldier";
                    EXPECT_TRUE(s->isDropper);
                    EXPECT_EQ(s->dropperMission.Get(), mission) << t->Name();
                }
            }
            // Exactly one of the three maps may be on, the one belonging to the chosen mission.
            for (int other = 0; other < 3; ++other)
                EXPECT_EQ(mission->mapObject[other]->ActiveSelf(), other == m);
            EXPECT_TRUE(mission->killfeed) << "the bomber's own feed";
            EXPECT_TRUE(carrier_->isDropMission);
        }
}

TEST_F(DropperScene, TheHookPickersLoadTheBomberAndStartHandsItTheView) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.scene);
        // The RGD-5 and the 60mm are unlocked; the RKG-3 is not.
        game::DropperMissionScript* mission = Enter(p.scene, 0, {false, false, true, false});
        ASSERT_TRUE(mission);
        const std::string loadout = "/Main Camera/Briefing/Loadout/";
        // Hooks start on index 0, the VOG-25, and each tap on Up moves to the next unlocked
        // munition. Hook 2 goes 0 to 1; hook 4 goes 0 to 1, then 3, and stays at 3. Hooks 1 and 3
        // are not touched, which gives {0, 1, 0, 3}.
        Tap(loadout + "Hook 2/Up");  // RGD-5
        Tap(loadout + "Hook 4/Up");
        Tap(loadout + "Hook 4/Up");  // past the locked RKG-3 to the 60mm
        Tap(loadout + "Hook 4/Up");  // already the last: stays
        SceneObject* droneObject = mission->drone.Get();
        ASSERT_TRUE(droneObject);
        auto* drone = droneObject->Get<game::DropperDrone>();
        EXPECT_EQ(drone->nadeIndex, (std::vector<int>{0, 1, 0, 3}));
        // The pickers write into the drone while it is still switched off; START is what activates
        // it.
        EXPECT_FALSE(droneObject->ActiveSelf());

        Tap("/Main Camera/Briefing/Start Button");
        EXPECT_TRUE(droneObject->ActiveSelf());
        EXPECT_FALSE(mission->mainCamera->ActiveSelf());
        // The munition names for the loadout {0, 1, 0, 3}, hook by hook.
        const char* shown[] = {"VOG-25", "RGD-5", "VOG-25", "60mm"};
        // Every hook carries all four munition objects, and only the one chosen for it may be
        // active.
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 4; ++i) {
                const std::string name = drone->DropSlot(k)[i]->Name();
                EXPECT_EQ(drone->DropSlot(k)[i]->ActiveSelf(), name == shown[k])
                    << "hook " << k + 1 << " " << name;
            }
        // The slot is selected before the drop, since the drop button releases from the selected
        // hook.
        Tap(std::string("/") + droneObject->Name() + "/HUD/Slot 4");
        Tap(std::string("/") + droneObject->Name() + "/HUD/Drop Button");
        // Stays false when nothing was released, so a drop that did not happen fails like one of
        // the wrong kind.
        bool dropped = false;
        for (auto* g : game_.Scene().FindComponents<game::GrenadeScript>())
            if (g->Released()) dropped = g->is60mm;
        EXPECT_TRUE(dropped) << "hook 4 drops its 60mm";
    }
}

}  // namespace
}  // namespace drone_test
