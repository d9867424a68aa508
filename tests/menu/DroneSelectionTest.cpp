/*
 * Checks how the loadout picker turns saved lock states and left or right moves into a shown
 * picture, a stored choice and the values handed to the mission or match. A test first fills the
 * store and adds drone templates, then calls MakePicker, which runs the picker's first frame on
 * them, and then moves it with the Show methods. Lock states are saved as one number in which bit
 * i stands for entry i and a set bit means locked. The last two tests cover a detonator model
 * chosen by a stored number and a counter shown on several labels.
 */
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "Scripts/menu/ArmamentID.h"
#include "Scripts/menu/DetonatorEnabling.h"
#include "Scripts/menu/DroneSelection.h"
#include "Scripts/modes/MissionScript.h"

namespace menutest {
namespace {

using game::DroneSelection;
using game::MissionScript;
using game::WarheadMenu;

// Stands in for the match manager, which is not in the game yet: records what the picker hands it.
class MatchReceiver : public Component {
public:
    std::vector<std::string> types;
    // -1 is no valid index, so a field the picker never wrote differs from a choice of entry 0.
    int droneSelected = -1;
    int counter = -1;
    void SetDroneType(std::string type) { types.push_back(type); }
    // The picker cannot know this test type, so it reaches the members only through these strings,
    // which must match the names it uses.
    static void Describe(Describer<MatchReceiver>& d) {
        d.Field("droneSelected", &MatchReceiver::droneSelected).Field("counter", &MatchReceiver::counter);
        d.Method("SetDroneType", &MatchReceiver::SetDroneType);
    }
};

class DroneSelectionTest : public MenuTest {
protected:
    // The base fixture has already made the runtime, so the type is registered before a test body
    // adds the component.
    DroneSelectionTest() { rt->Types().Register<MatchReceiver>("MatchReceiver"); }

    // The template holds no more than a named object, since its presence alone decides whether a
    // drone can be offered. Call this before MakePicker, whose first frame settles the locks.
    void AddTemplates(std::initializer_list<const char*> names) {
        for (const char* name : names)
            rt->Content().AddTemplate(name, Json{{"template", name}, {"object", {{"name", name}}}});
    }

    SceneObject* Picture(const std::string& name, SceneObject* parent, float damage) {
        SceneObject* o = rt->GetScene().CreateObject(name, parent);
        auto* e = o->Add<WarheadMenu>();
        e->Name = name;
        e->damage = damage;
        e->penetration = damage / 2;
        // Pictures start hidden, so one that is shown later was shown by the picker.
        o->SetActive(false);
        return o;
    }

    // A picker in a mission scene, not started yet; `configure` sets its flags before its first frame.
    DroneSelection& MakePicker(std::function<void(DroneSelection&)> configure = {}) {
        SceneObject* missionObject = rt->GetScene().CreateObject("Mission");
        missionObject->SetActive(false);  // only its loadout operations are used here
        mission = missionObject->Add<MissionScript>();
        // These are the names that tests pass to AddTemplates; a different spelling would leave
        // the drone locked. The bomber gets no name here.
        mission->kamikazeDrone = "Kamikaze Drone";
        mission->launcherDrone = "Launcher Drone";
        mission->switchblade = "Switchblade Drone";
        mission->lancet = "Lancet Drone";

        SceneObject* root = rt->GetScene().CreateObject("Loadout");
        // The root stays inactive while the component is filled, so the picker does not start with
        // empty lists and unset handles.
        root->SetActive(false);
        auto* p = root->Add<DroneSelection>();
        const char* mainNames[] = {"FPV", "Bomber", "Launcher", "Switchblade", "Lancet"};
        // The order fixes the main index that the tests compare: 0 FPV, 1 Bomber, 2 Launcher, 3
        // Switchblade, 4 Lancet.
        for (int i = 0; i < 5; ++i) {
            SceneObject* o = Picture(mainNames[i], root, 50.0f + i);
            o->Get<WarheadMenu>()->isSwitchbladeMenu = i == 3;
            o->Get<WarheadMenu>()->isLancetMenu = i == 4;
            p->main_drone_pictures.push_back(o->Self());
        }
        for (int i = 0; i < 4; ++i)
            p->kamikaze_drone_pictures.push_back(
                Picture("Warhead " + std::to_string(i), root, 10.0f * i)->Self());
        for (int i = 0; i < 4; ++i)
            p->bomber_drone_pictures.push_back(
                Picture("Grenade " + std::to_string(i), root, 1.0f * i)->Self());
        // Damages of 70 and 71 let the slider value tell which rocket is selected.
        for (int i = 0; i < 2; ++i)
            p->launcher_drone_pictures.push_back(
                Picture("Rocket " + std::to_string(i), root, 70.0f + i)->Self());
        for (int i = 0; i < 4; ++i)
            p->weapon_pictures.push_back(Picture("Firearm " + std::to_string(i), root, 5.0f * i)->Self());
        SceneObject* slider = rt->GetScene().CreateObject("Damage", root);
        p->drone_damage = HandleTo(slider->Add<ui::Slider>());
        slider->Get<ui::Slider>()->maxValue = 100;
        p->droneName = HandleTo(rt->GetScene().CreateObject("Name", root)->Add<ui::TextLabel>());
        p->isKamikaze = true;
        p->isKamikazeOnly = true;
        p->missionScript = HandleTo(mission);
        // Runs after the defaults above, so a test can override them, and before activation, so
        // the first frame sees its flags.
        if (configure) configure(*p);
        root->SetActive(true);
        rt->RunFrames(1);
        return *p;
    }

    static bool PictureShown(const DroneSelection::ObjectList& list, int i) {
        return list[i].Get()->ActiveSelf();
    }

    MissionScript* mission = nullptr;
};

TEST_F(DroneSelectionTest, MainCarouselSkipsTheBomberAndLockedTypesAndWraps) {
    Store().SetInt("LauncherWarheadLockStatus", 3);  // both rockets locked
    DroneSelection& p = MakePicker();
    EXPECT_EQ(mission->drone, "Kamikaze Drone");
    // Bomber, Launcher, Switchblade and Lancet are all out of reach, so a search in either
    // direction must come back to 0 instead of stopping on a locked entry.
    p.ShowDroneMenu(+1);
    EXPECT_EQ(p.currentDroneMainIndex, 0) << "moving right reached a locked drone type";
    p.ShowDroneMenu(-1);
    EXPECT_EQ(p.currentDroneMainIndex, 0) << "moving left reached the bomber or a locked type";
    EXPECT_TRUE(PictureShown(p.main_drone_pictures, 0));
}

TEST_F(DroneSelectionTest, ADroneWithoutItsTemplateStaysLockedEvenWhenBought) {
    // Rocket 1 is open and the Switchblade is bought, which leaves the absent templates as the
    // only reason for both locks.
    Store().SetInt("LauncherWarheadLockStatus", 1);
    Store().SetInt("SwitchbladePurchased", 1);
    DroneSelection& p = MakePicker();
    // True means locked in this list, in spite of its name.
    EXPECT_TRUE(p.unlocked_Drones[2]) << "the launcher was offered though its drone is not in the game";
    EXPECT_TRUE(p.unlocked_Drones[3])
        << "a bought Switchblade was offered though its drone is not in the game";
    EXPECT_TRUE(p.main_drone_pictures[3].Get()->Get<WarheadMenu>()->isLocked);
    p.ShowDroneMenu(+1);
    EXPECT_EQ(p.currentDroneMainIndex, 0);
    EXPECT_EQ(mission->drone, "Kamikaze Drone");
}

TEST_F(DroneSelectionTest, LauncherOpensOnTheFirstUnlockedRocket) {
    AddTemplates({"Launcher Drone"});
    Store().SetInt("LauncherWarheadLockStatus", 1);  // (locked, unlocked)
    DroneSelection& p = MakePicker();
    EXPECT_FALSE(PictureShown(p.launcher_drone_pictures, 0));
    EXPECT_TRUE(PictureShown(p.launcher_drone_pictures, 1));
    // One step right passes the bomber at 1, which a kamikaze-only picker leaves out, and lands on
    // the launcher at 2.
    p.ShowDroneMenu(+1);
    ASSERT_EQ(p.currentDroneMainIndex, 2);
    EXPECT_EQ(p.currentDroneSecondaryIndex, 1) << "the launcher opened on a locked rocket";
    EXPECT_EQ(mission->drone, "Launcher Drone");
    // For the launcher this is the rocket index, not the drone type, which travels separately in
    // the drone name.
    EXPECT_EQ(mission->droneSelected, 1);
    EXPECT_EQ(p.droneName->text, "Rocket 1");
    EXPECT_FLOAT_EQ(p.drone_damage->value, 71);
    p.ShowDroneSubMenu(+1);
    EXPECT_EQ(p.currentDroneSecondaryIndex, 1) << "the only unlocked rocket was left for a locked one";
}

TEST_F(DroneSelectionTest, BothRocketsLockedKeepTheLauncherOutOfReach) {
    // The template is present, so the two locked rockets alone must keep the launcher out.
    AddTemplates({"Launcher Drone"});
    Store().SetInt("LauncherWarheadLockStatus", 3);
    DroneSelection& p = MakePicker();
    p.ShowDroneMenu(+1);
    EXPECT_EQ(p.currentDroneMainIndex, 0);
}

TEST_F(DroneSelectionTest, SwitchbladeSendsItsTypeAndArmamentZero) {
    AddTemplates({"Launcher Drone", "Switchblade Drone"});
    Store().SetInt("LauncherWarheadLockStatus", 1);
    Store().SetInt("SwitchbladePurchased", 1);
    DroneSelection& p = MakePicker();
    p.ShowDroneMenu(+1);
    // The launcher is visited first to leave a 1 here; without it, the later check for 0 would
    // pass even if the Switchblade never reset the value.
    ASSERT_EQ(mission->droneSelected, 1);
    p.ShowDroneMenu(+1);
    EXPECT_EQ(p.currentDroneMainIndex, 3);
    EXPECT_TRUE(mission->currentlySwitchblade) << "the mission was not told to launch a SWITCHBLADE";
    EXPECT_EQ(mission->drone, "Switchblade Drone");
    EXPECT_EQ(mission->droneSelected, 0) << "the Switchblade kept the launcher's rocket index";
    EXPECT_EQ(p.droneName->text, "Switchblade");
    p.ShowDroneSubMenu(+1);  // a stray tap on the hidden sub-list arrows
    EXPECT_EQ(mission->droneSelected, 0);
    // From 3 the next entry, the Lancet at 4, was not bought, so the search goes on past the end
    // to 0.
    p.ShowDroneMenu(+1);
    EXPECT_EQ(p.currentDroneMainIndex, 0) << "the carousel did not wrap past the locked Lancet";
}

TEST_F(DroneSelectionTest, TheBomberInAMissionSendsOnlyItsArmament) {
    AddTemplates({"Bomber Drone"});
    // Clearing isKamikazeOnly is what lets the carousel stop at the bomber.
    DroneSelection& p = MakePicker([](DroneSelection& s) { s.isKamikazeOnly = false; });
    p.ShowDroneSubMenu(+1);  // nothing unlocked past warhead 0 on a fresh store
    p.ShowDroneMenu(+1);
    EXPECT_EQ(p.currentDroneMainIndex, 1);
    EXPECT_EQ(mission->drone, "Kamikaze Drone") << "a single-player mission was sent a bomber type";
    EXPECT_EQ(mission->droneSelected, 0);
}

TEST_F(DroneSelectionTest, WarheadCarouselSkipsLockedWarheadsAndWraps) {
    // 10 is binary 1010: bits 1 and 3 are set, so warheads 1 and 3 are locked. Right from 0 skips
    // 1 and gives 2, right again skips 3 and wraps to 0, and left from 0 skips 3 and gives 2.
    Store().SetInt("KamikazeWarheadLockStatus", 10);  // (unlocked, locked, unlocked, locked)
    DroneSelection& p = MakePicker();
    p.ShowDroneSubMenu(+1);
    EXPECT_EQ(p.currentDroneSecondaryIndex, 2);
    EXPECT_EQ(mission->droneSelected, 2);
    EXPECT_TRUE(PictureShown(p.kamikaze_drone_pictures, 2));
    EXPECT_FALSE(PictureShown(p.kamikaze_drone_pictures, 0));
    p.ShowDroneSubMenu(+1);
    EXPECT_EQ(p.currentDroneSecondaryIndex, 0);
    p.ShowDroneSubMenu(-1);
    EXPECT_EQ(p.currentDroneSecondaryIndex, 2);
}

TEST_F(DroneSelectionTest, MatchFirearmCarouselStoresTheChoice) {
    Store().SetInt("FirearmLockStatus", 6);  // (unlocked, locked, locked, unlocked)
    // The picker finds the manager by this object name in its first frame, so the object must
    // exist before MakePicker is called.
    SceneObject* manager = rt->GetScene().CreateObject("Game Manager");
    auto* receiver = manager->Add<MatchReceiver>();
    DroneSelection& p = MakePicker([](DroneSelection& s) {
        s.isKamikaze = false;
        s.isMultiplayer = true;
        s.isKamikazeOnly = false;
    });
    // The picker stores its opening choice without a tap. The -1 default tells a stored 0 from a
    // missing key.
    EXPECT_EQ(Store().GetInt("SmallArm", -1), 0);
    ASSERT_FALSE(receiver->types.empty()) << "the match manager was not found by its object name";
    EXPECT_EQ(receiver->types.back(), "KAMIKAZE");
    // 6 is binary 0110, so firearms 1 and 2 are skipped and one step goes from 0 to 3.
    p.ShowWeapon(+1);
    EXPECT_EQ(p.currentHumanIndex, 3);
    EXPECT_EQ(Store().GetInt("SmallArm"), 3);
    EXPECT_EQ(receiver->counter, 3);
}

TEST_F(DroneSelectionTest, DetonatorModelFollowsTheStoredChoice) {
    // Stored 3 and 4 select the model two places lower, 1 and 2. The values 0, 1 and 9 and an
    // absent key must leave all three models hidden.
    const struct {
        int stored;   // -1: absent
        int enabled;  // model index, -1: none
    } cases[] = {{4, 2}, {3, 1}, {1, -1}, {-1, -1}, {9, -1}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("DetonatorSelected " + std::to_string(c.stored));
        // The store lasts through the loop, so the absent case has to delete the number left by
        // the case before it.
        if (c.stored >= 0)
            Store().SetInt("DetonatorSelected", c.stored);
        else
            Store().DeleteKey("DetonatorSelected");
        SceneObject* drone = rt->GetScene().CreateObject("Drone");
        // The drone is activated only once its models are attached, because the choice is applied
        // when it starts.
        drone->SetActive(false);
        auto* d = drone->Add<game::DetonatorEnabling>();
        for (int i = 0; i < 3; ++i) {
            SceneObject* model = rt->GetScene().CreateObject("Detonator " + std::to_string(i), drone);
            model->SetActive(false);
            d->detonator.push_back(model->Self());
        }
        drone->SetActive(true);
        rt->RunFrames(1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(d->detonator[i].Get()->ActiveSelf(), i == c.enabled) << "detonator model " << i;
        // The old drone is removed and a frame run before the next case stores its number, so each
        // case looks at a newly started drone.
        rt->GetScene().Destroy(drone);
        rt->RunFrames(1);
    }
}

TEST_F(DroneSelectionTest, ArmamentCounterShowsItsCountEverywhere) {
    SceneObject* o = rt->GetScene().CreateObject("Counter");
    o->SetActive(false);
    auto* id = o->Add<game::ArmamentID>();
    id->count = 2;
    auto* a = rt->GetScene().CreateObject("A", o)->Add<ui::TextLabel>();
    auto* b = rt->GetScene().CreateObject("B", o)->Add<ui::TextLabel>();
    // Both labels must follow the one count, so the checks below alternate between them.
    id->reference = {HandleTo(a), HandleTo(b)};
    o->SetActive(true);
    rt->RunFrames(1);
    EXPECT_EQ(a->text, "2");
    // Three steps down from 2 give -1, and the single Add then gives 0, so the count really went
    // below zero and was not just shown that way.
    id->Subtract();
    id->Subtract();
    id->Subtract();
    EXPECT_EQ(b->text, "-1") << "the counter is documented to have no lower bound";
    id->Add();
    EXPECT_EQ(a->text, "0");
}

}  // namespace
}  // namespace menutest
