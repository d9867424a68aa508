// The mission flow on a small three-mission scene (tests/modes/data/mission-test.json), in a headless game
// runtime with physics and the shipped drone and soldier templates: which mission the menu's choice
// switches on, launching, the recount, the end of the mission, the countdown and what reaches the menu.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/DronesComponents.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/menu/MenuComponents.h"
#include "Scripts/menu/SettingsComponents.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/InfantryComponents.h"
#include "Scripts/targets/Soldier.h"
#include "Scripts/targets/StationarySoldier.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehicleComponents.h"
#include "engine/audio/Module.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyNames.h"
#include "engine/input/Module.h"
#include "engine/nav/Module.h"
#include "engine/physics/Module.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/render/Module.h"
#include "engine/scene/BasicComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"
#include "engine/ui/TextLabel.h"
#include "tests/support/GameRuntime.h"

namespace missiontest {
namespace {

using namespace engine;
using game::DataCarrier;
using game::MissionScript;

// The open is checked with EXPECT because gtest's ASSERT macros need a function that returns void.
// A missing file is therefore recorded as a failure with its path, and the parse is still
// attempted.
Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    return Json::parse(in);
}

// Each test gets a new fixture, and with it a new runtime and data directory. A test normally
// calls Play() first, since `carrier` and `mission` are null until then. It then acts through
// Kill(), Damage() and Explosion() and reads the results from those two objects.
class MissionTest : public ::testing::Test {
protected:
    // Without the shipped scenes the templates are still there, but there is no menu to go back to.
    explicit MissionTest(bool shippedScenes = true)
        : dataDir("mission"), rt(Options(dataDir.Path(), shippedScenes)) {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        // No navigation system: walking soldiers' agents need no mesh bake on every load here.
        game_test::InstallSystems(rt, dataDir.Path());
        // Scene and template files name their components by type, so registration has to be
        // finished before Play() loads a mission scene.
        TypeRegistry& t = rt.Types();
        game_test::RegisterEngineComponents(t);
        game::RegisterModesComponents(t);
        game::RegisterDronesComponents(t);
        game::RegisterVehicleComponents(t);
        game::RegisterInfantryComponents(t);
        // The shipped mission scenes carry the loadout picker and the pause menu's settings.
        game::RegisterMenuComponents(t);
        game::RegisterSettingsComponents(t);
        // The test scene is added under its own name beside whatever scenes the content directory
        // holds, so the same fixture can play either kind.
        rt.Content().AddScene("Mission Test",
                              ReadJson(std::string(STRIKEFEED_TEST_DATA_DIR) + "/mission-test.json"));
        // The runtime waits in an empty scene. Play() puts the carrier there and then loads the
        // mission over it, so every run goes through the same scene change as a start from the
        // menu.
        rt.ResetScene("Menu Stand-in");
    }
    // Static because it runs in the constructor's initialiser list, while `rt` does not exist yet.
    // It may use only its arguments.
    static RuntimeOptions Options(const std::string& dir, bool shippedScenes) {
        RuntimeOptions o;
        o.contentDir = shippedScenes ? std::string(STRIKEFEED_TEST_CONTENT_DIR) : TemplatesOnly(dir);
        o.dataDir = dir;
        return o;
    }
    // Builds a content directory inside the test's temporary one, with an empty scenes folder and
    // links to the shipped templates and textures. Drones can still be spawned from it, but a
    // lookup of a shipped scene finds nothing.
    static std::string TemplatesOnly(const std::string& dir) {
        namespace fs = std::filesystem;
        const fs::path content = fs::path(dir) / "content";
        std::error_code ec;
        fs::create_directories(content / "scenes", ec);
        for (const char* sub : {"templates", "textures"})
            fs::create_directory_symlink(fs::path(STRIKEFEED_TEST_CONTENT_DIR) / sub, content / sub, ec);
        return content.string();
    }

    // What the menu does: a carrier holding the player's choice, then the mission scene. The mission
    // starts on the first frame.
    void Play(int missionIndex, const std::string& callsign = "VIPER",
              const std::string& sceneName = "Mission Test") {
        // A carrier kept from an earlier case is the one the menu would hand on, after its payout.
        carrier = DataCarrier::GetInstance();
        // Reusing the live carrier matters in tests that loop over cases: the carrier outlives a
        // scene change, so results of the previous case would otherwise be added to the next one.
        if (carrier)
            carrier->ResetValues();
        else
            carrier = scene().CreateObject("Data Carrier")->Add<DataCarrier>();
        // The index counts from zero, while the mission's label counts from one: index 0 is shown
        // as "MISSION 1".
        carrier->missionIndex = missionIndex;
        carrier->callsign = callsign;
        std::vector<ContentError> errors;
        // An ASSERT here leaves Play() only, not the test that called it. The failure is recorded,
        // but the caller carries on with whatever `mission` held before.
        ASSERT_TRUE(rt.LoadSceneNow(sceneName, &errors)) << (errors.empty() ? "" : errors[0].Text());
        rt.RunFrames(1);
        // Looked up again on every call, because the mission object of an earlier case went away
        // with its scene.
        mission = scene().FindComponent<MissionScript>();
        ASSERT_NE(mission, nullptr);
        ASSERT_EQ(DataCarrier::GetInstance(), carrier)
            << "the mission scene's own carrier replaced the menu's";
    }
    // A menu with nothing but a DataCarrier of its own. That is enough to show whether the results
    // survive loading a scene that brings a second carrier.
    void AddMenu() {
        rt.Content().AddScene("Menu", Json::parse(R"({"scene": "Menu", "objects": [
            {"name": "Data Carrier", "components": [{"type": "DataCarrier"}]}]})"));
    }
    bool WaitForScene(const std::string& name) { return game_test::WaitForScene(rt, name); }

    Scene& scene() { return rt.GetScene(); }
    SceneObject* Find(const std::string& path) { return scene().Find(path); }
    // Returns null both when no object has the name and when the object is not a vehicle, such as
    // a soldier. Kill() and Damage() turn that into a test failure.
    game::Vehicle* VehicleNamed(const std::string& name) {
        SceneObject* o = scene().FindByName(name, true);
        return o ? o->Get<game::Vehicle>() : nullptr;
    }
    // A missing object or label gives a marker text with the path instead of a null access, so the
    // comparison in the test fails with a message that says what was not found.
    std::string Text(const std::string& path) {
        SceneObject* o = Find(path);
        auto* l = o ? o->Get<ui::TextLabel>() : nullptr;
        return l ? l->text : "<no label at " + path + ">";
    }
    std::string Text(const Handle<ui::TextLabel>& l) { return l ? l->text : "<no label>"; }
    game::ReconScript* Recon() { return Find("/Observation Drone")->Get<game::ReconScript>(); }

    // What a warhead does to a vehicle, without the flight: hit points, then the vehicle's own update.
    void Kill(const std::string& name) {
        // Only the vehicle itself is updated here. The mission's tallies are read after a recount,
        // which the test asks for through Explosion() or ResetEnemyStatus().
        game::Vehicle* v = VehicleNamed(name);
        ASSERT_NE(v, nullptr) << name;
        v->Health = 0;
        v->SetVehicleStatus();
    }
    void Damage(const std::string& name) {
        game::Vehicle* v = VehicleNamed(name);
        ASSERT_NE(v, nullptr) << name;
        // Anything above zero but below full health will do: the recount then lists the vehicle as
        // damaged and still remaining, not as killed.
        v->Health = 40;
        v->SetVehicleStatus();
    }
    // A drone that went off: the recount and the check every explosion ends with.
    void Explosion() {
        // The recount comes first because the check decides from its tallies whether targets are
        // left. The end itself follows about a fifth of a second later, so tests run 0.3 seconds
        // of frames before they look for it.
        mission->ResetEnemyStatus();
        mission->DroneExplosionCheck();
    }
    std::vector<game::DroneScript*> Drones() { return scene().FindComponents<game::DroneScript>(true); }

    // The order of these two members matters: `rt` is built from the directory's path, and members
    // are destroyed in reverse, so the directory outlasts the runtime that uses it.
    game_test::TempDataDir dataDir;
    Runtime rt;
    DataCarrier* carrier = nullptr;
    MissionScript* mission = nullptr;
};

TEST_F(MissionTest, TheMenusChoiceSwitchesOnThatMissionAndTakesItsTargets) {
    struct Case {
        int index;
        const char* map;
        const char* pictures;
        std::vector<std::string> targets;
        int drones;
    };
    // These values mirror mission-test.json and must change with it. The order of the names counts
    // too, since the targets are compared one by one with their group's order.
    const Case cases[] = {
        {0, "/Maps/Map 1", "/Target Pictures/Pictures 1", {"T-72 A", "BMP-2 A", "VAB A", "Wreck"}, 2},
        {1, "/Maps/Map 2", "/Target Pictures/Pictures 2", {"M113 B", "Rifleman", "Sniper"}, 3},
        {2, "/Maps/Map 3", "/Target Pictures/Pictures 3", {"HMMWV C"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mission index " + std::to_string(c.index));
        // Leaves the previous case's mission scene, so that each case loads a fresh one with all
        // maps and targets back in their initial state.
        rt.ResetScene("Menu Stand-in");
        Play(c.index, "KESTREL");
        for (const char* map : {"/Maps/Map 1", "/Maps/Map 2", "/Maps/Map 3"})
            EXPECT_EQ(Find(map)->ActiveSelf(), std::string(map) == c.map) << map << " shown wrongly";
        for (const char* pics :
             {"/Target Pictures/Pictures 1", "/Target Pictures/Pictures 2", "/Target Pictures/Pictures 3"})
            EXPECT_EQ(Find(pics)->ActiveSelf(), std::string(pics) == c.pictures) << pics << " shown wrongly";

        ASSERT_EQ(mission->vehicles.size(), c.targets.size());
        for (size_t i = 0; i < c.targets.size(); ++i) {
            SceneObject* target = mission->vehicles[i].Get();
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->Name(), c.targets[i]) << "targets out of their group's order";
            EXPECT_EQ(target->Parent(), nullptr) << "a strike would not find the vehicle on a grouped target";
            EXPECT_TRUE(target->ActiveInHierarchy()) << c.targets[i] << " is not on the field";
        }
        // Every entry of the group counts as something to destroy, soldiers and the untyped
        // "Wreck" included. Index 0 therefore gives 4, although only three of its targets have a
        // type count.
        EXPECT_EQ(mission->vehiclesToDestroy, static_cast<int>(c.targets.size()));
        EXPECT_EQ(mission->dronesLeft, c.drones);
        EXPECT_EQ(Text(mission->dronesLeftText), "Drones left: " + std::to_string(c.drones));
        EXPECT_EQ(Text(mission->missionNumberText), "MISSION " + std::to_string(c.index + 1));
        EXPECT_EQ(mission->callsign, "KESTREL");
        EXPECT_EQ(Text(Recon()->remaining), "Remaining: " + std::to_string(c.targets.size()));
        EXPECT_EQ(Text(Recon()->killed), "Killed: 0");
    }
}

TEST_F(MissionTest, AMissionIndexTheSceneDoesNotHaveShowsNothingAndBreaksNothing) {
    // The capture has to be open before Play(), because the error is logged while the mission
    // starts on the first frame.
    LogCapture log;
    Play(7);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "mission 7")) << "a bad mission choice went unreported";
    for (const char* map : {"/Maps/Map 1", "/Maps/Map 2", "/Maps/Map 3"})
        EXPECT_FALSE(Find(map)->ActiveSelf());
    EXPECT_TRUE(mission->vehicles.empty());
    EXPECT_EQ(mission->dronesLeft, 0);
    // No targets and no drones could be taken for a finished mission, either won or lost. These
    // frames show that the mission does not end by itself in that state.
    rt.RunFrames(5);
    EXPECT_FALSE(mission->menuStarted);
}

TEST_F(MissionTest, LaunchSpawnsTheChosenDroneAtTheLaunchPointWithTheCallsign) {
    Play(0, "VIPER");
    // Has to be set before the drone's first frame, because that is when the drone reads the
    // choice and switches on the matching warhead model.
    mission->droneSelected = 2;  // what the loadout hands over: warhead row 2
    EXPECT_EQ(Drones().size(), 0u);
    mission->LaunchDrone();

    auto drones = Drones();
    ASSERT_EQ(drones.size(), 1u) << "no drone took off";
    SceneObject& drone = drones[0]->Object();
    SceneObject* point = Find("/Launch Point");
    // No frame has run since the launch, so the drone has not moved yet and a tight tolerance is
    // enough.
    EXPECT_LT(glm::distance(drone.Position(), point->Position()), 1e-3f) << "the drone left from elsewhere";
    EXPECT_LT(AngleBetween(drone.Rotation(), point->Rotation()), 0.01f) << "the drone faced the wrong way";
    EXPECT_EQ(Text(drones[0]->callsign), "VIPER") << "the drone's display lost the player's callsign";
    EXPECT_FALSE(Find("/Main Camera")->ActiveSelf()) << "the overview camera stayed on over the drone feed";
    EXPECT_FALSE(Find("/Observation Drone")->ActiveSelf());
    EXPECT_EQ(mission->dronesLeft, 1);
    EXPECT_EQ(Text(mission->dronesLeftText), "Drones left: 1");
    EXPECT_TRUE(carrier->hasStats);

    rt.RunFrames(1);  // the drone's first frame picks its warhead from the mission
    // Guards the two index accesses below. An ASSERT is needed, since continuing with a shorter
    // list would read past its end.
    ASSERT_GE(drones[0]->warheadModel.size(), 3u);
    EXPECT_TRUE(drones[0]->warheadModel[2]->ActiveSelf()) << "the drone flew without the chosen warhead";
    EXPECT_FALSE(drones[0]->warheadModel[0]->ActiveSelf());
}

TEST_F(MissionTest, DroneTypesPickTheirTemplateAndLaunchPointAndMissingOnesLaunchNothing) {
    Play(0);
    struct Case {
        const char* type;
        bool kamikaze, launcher, switchblade, lancet;
        const char* spawn;
        bool launches;
    };
    // The order of the cases matters, since the drone type carries over from one to the next.
    // "BOMBER" keeps the template and launch point set by "KAMIKAZE" and so still launches. The
    // two launching cases take the mission's two drones from 2 to 1 to 0; the first three leave
    // the count at 2.
    const Case cases[] = {
        {"SWITCHBLADE", false, false, true, false, "/Lancet Launch Point", false},
        {"LANCET", false, false, false, true, "/Lancet Launch Point", false},
        {"LAUNCHER", false, true, false, false, "/Launch Point", false},
        {"KAMIKAZE", true, false, false, false, "/Launch Point", true},
        // Not a type a mission flies: nothing changes but the flags.
        {"BOMBER", false, false, false, false, "/Launch Point", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LogCapture log;
        const int before = mission->dronesLeft;
        // Drones from earlier cases stay in the scene, so the launch is judged by the change in
        // their number and not by the total.
        const size_t flying = Drones().size();
        mission->SetDroneType(c.type);
        EXPECT_EQ(mission->currentlyKamikaze, c.kamikaze);
        EXPECT_EQ(mission->currentlyLauncher, c.launcher);
        EXPECT_EQ(mission->currentlySwitchblade, c.switchblade);
        EXPECT_EQ(mission->currentlyLancet, c.lancet);
        EXPECT_EQ(mission->spawn.Get(), Find(c.spawn));
        // Switched on before every launch, so that the check after a failed one shows the launch
        // left the camera alone.
        Find("/Main Camera")->SetActive(true);
        mission->LaunchDrone();
        EXPECT_EQ(Drones().size(), flying + (c.launches ? 1 : 0));
        EXPECT_EQ(mission->dronesLeft, before - (c.launches ? 1 : 0))
            << "a drone that never took off was taken from the player";
        if (!c.launches) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "nothing launched"));
            EXPECT_TRUE(Find("/Main Camera")->ActiveSelf()) << "the player was left without a view";
        }
    }
}

TEST_F(MissionTest, TheRecountTalliesKillsDamageAndTheRestByType) {
    Play(0);
    Kill("T-72 A");
    Kill("Wreck");  // a name outside the type table: destroyed, but no type count
    Damage("BMP-2 A");
    // Recounting twice must not add up.
    mission->ResetEnemyStatus();
    // Each recount has to start its tallies from zero. If it added to the old ones, the two kills
    // would now read 4 and the carrier would list two T-72s.
    mission->ResetEnemyStatus();
    EXPECT_EQ(mission->killed, 2);
    EXPECT_EQ(mission->vehiclesDestroyed, 2);
    EXPECT_EQ(mission->damaged, 1);
    // Only kills are subtracted: 4 targets less 2 killed leaves 2, and the damaged BMP-2 is one of
    // them.
    EXPECT_EQ(mission->remaining, 2);
    EXPECT_EQ(carrier->t72, 1) << "the debrief would list the wrong number of T-72s";
    EXPECT_EQ(carrier->bmp2, 0) << "a damaged vehicle was counted as a kill";
    EXPECT_EQ(carrier->vab, 0);
    EXPECT_EQ(Text(Recon()->damaged), "Damaged: 1");
    EXPECT_EQ(Text(Recon()->killed), "Killed: 2");
    EXPECT_EQ(Text(Recon()->remaining), "Remaining: 2");
}

TEST_F(MissionTest, SoldiersAreCountedAsInfantryOrSnipersAndPayOnce) {
    Play(1);
    auto* sniper = scene().FindByName("Sniper")->Get<game::StationarySoldier>();
    auto* rifleman = scene().FindByName("Rifleman")->Get<game::StationarySoldier>();
    ASSERT_TRUE(sniper && rifleman);
    // Nothing in the test calls the recount here. The tallies checked below come from the one the
    // dying soldier requests himself.
    sniper->StartDeath();  // the soldier credits himself and asks for the recount
    EXPECT_EQ(carrier->sniper, 1);
    EXPECT_EQ(carrier->infantry, 0) << "a sniper was listed as a rifleman";
    EXPECT_EQ(mission->killed, 1);
    EXPECT_EQ(mission->remaining, 2);
    rifleman->StartDeath();
    EXPECT_EQ(carrier->infantry, 1);
    EXPECT_EQ(carrier->sniper, 1);
    // 300 for the sniper and 150 for the rifleman. Soldiers are credited at the moment they die,
    // whereas vehicles are paid when the mission ends.
    EXPECT_EQ(carrier->MoneyEarned, 450);

    // The test key kills what is left; the soldiers already dead are not paid again.
    mission->KillAllVehicles();
    // The two soldiers who were already dead still count as destroyed, so the M113 makes three.
    // Only their rewards must stay as they were.
    EXPECT_EQ(mission->vehiclesDestroyed, 3);
    EXPECT_EQ(carrier->infantry, 1);
    EXPECT_EQ(carrier->sniperEarned, 300);
    EXPECT_EQ(carrier->infantryEarned, 150);
}

TEST_F(MissionTest, TheKillEverythingKeyWorksOnlyInTestScenes) {
    Play(1);
    // One full key press: down, a frame in which the game sees it, then up and another frame.
    // Without the release, the second call would not be a new press.
    auto pressA = [&] {
        input::InputEvent down;
        down.kind = input::InputEventKind::KeyDown;
        down.key = input::KeyFromName("A");
        input::InputSystem::Of(rt)->Inject(down);
        rt.RunFrames(1);
        input::InputEvent up = down;
        up.kind = input::InputEventKind::KeyUp;
        input::InputSystem::Of(rt)->Inject(up);
        rt.RunFrames(1);
    };
    pressA();  // A is also the drone's yaw-left key on desktop
    EXPECT_EQ(mission->vehiclesDestroyed, 0) << "yawing left on desktop destroyed the targets";
    mission->isTest = true;
    pressA();
    EXPECT_EQ(mission->vehiclesDestroyed, 3);
    EXPECT_EQ(carrier->m113, 1);
    EXPECT_EQ(carrier->sniper, 1);
    EXPECT_EQ(carrier->infantry, 1);
    // The key's kills end the mission through the usual delay of a fifth of a second, so the
    // status is not set until these frames have run.
    rt.RunSeconds(0.3);
    EXPECT_EQ(carrier->missionStatus, "SUCCESS");
}

TEST_F(MissionTest, FourTargetsAndTwoDronesEndInSuccessOrFailure) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> killsPerDrone;
        int dronesUsed;
        const char* status;
    };
    // Each inner list holds the kills of one drone, and an empty list is a drone that hit nothing.
    // In "two, then one more" three of four targets are gone when the second and last drone is
    // used up, which is a failure. The first case wins with one drone unused, so it must end as
    // soon as the targets are gone.
    const Case cases[] = {
        {"all four with the first drone", {{"T-72 A", "BMP-2 A", "VAB A", "Wreck"}}, 1, "SUCCESS"},
        {"two, then one more", {{"T-72 A", "BMP-2 A"}, {"VAB A"}}, 2, "FAILURE"},
        {"two, then the last two", {{"T-72 A", "VAB A"}, {"BMP-2 A", "Wreck"}}, 2, "SUCCESS"},
        {"nothing at all", {{}, {}}, 2, "FAILURE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt.ResetScene("Menu Stand-in");
        Play(0);
        for (size_t d = 0; d < c.killsPerDrone.size(); ++d) {
            // Checked before every launch, so in the two-drone cases it also shows that the first
            // explosion, with targets and a drone left, did not end the mission.
            EXPECT_FALSE(mission->menuStarted) << "the mission ended while targets and drones were left";
            mission->LaunchDrone();
            for (const std::string& target : c.killsPerDrone[d])
                Kill(target);
            Explosion();
            rt.RunSeconds(0.3);
        }
        EXPECT_TRUE(mission->menuStarted) << "the mission never ended";
        EXPECT_EQ(carrier->missionStatus, c.status);
        EXPECT_EQ(mission->dronesLeft, 2 - c.dronesUsed);
        EXPECT_TRUE(Find("/End Screen")->ActiveSelf()) << "no end screen";
    }
}

TEST_F(MissionTest, TheMissionEndsAFifthOfASecondAfterTheLastExplosion) {
    Play(0);
    mission->LaunchDrone();
    for (const char* target : {"T-72 A", "BMP-2 A", "VAB A", "Wreck"})
        Kill(target);
    Explosion();
    // The two waits bracket the delay of 0.2 seconds: 0.15 is still before it, and 0.15 + 0.1 =
    // 0.25 is after it.
    rt.RunSeconds(0.15);
    EXPECT_FALSE(mission->menuStarted) << "the end came before the observation drone showed the strike";
    rt.RunSeconds(0.1);
    EXPECT_TRUE(mission->menuStarted);
}

TEST_F(MissionTest, VehiclesPayForKillsAndDamageOnceWhenTheMissionEnds) {
    Play(0);
    mission->LaunchDrone();
    Kill("T-72 A");   // 1000 for the kill
    Damage("VAB A");  // 150 for the damage
    Kill("Wreck");    // not a vehicle type: pays nothing
    // Uses up the second and last drone. Two targets are still standing, so it is the lack of
    // drones that ends this mission, and it ends as a failure.
    mission->LaunchDrone();
    Explosion();
    EXPECT_EQ(carrier->MoneyEarned, 0) << "vehicles paid before the mission was over";
    // Two explosions close together and the roster's own request all find the mission over.
    Explosion();
    rt.RunSeconds(0.3);
    // By now the mission has ended and paid. These two further requests to end it must not run the
    // payout again.
    scene().FindComponent<game::DroneController>()->MainMenu();
    mission->MainMenu();

    EXPECT_EQ(carrier->MoneyEarned, 1150) << "the debrief would pay the wrong amount";
    EXPECT_EQ(carrier->t72Earned, 1000);
    EXPECT_EQ(carrier->vabEarned, 150) << "a damaged vehicle was not paid its damage reward";
    EXPECT_EQ(carrier->bmp2Earned, 0) << "an untouched vehicle paid";
    EXPECT_EQ(carrier->missionStatus, "FAILURE");
}

TEST_F(MissionTest, TheCountdownRunsThreeSecondsThenTheMenuShowsTheResults) {
    AddMenu();
    Play(0, "VIPER");
    mission->LaunchDrone();
    for (const char* target : {"T-72 A", "BMP-2 A", "VAB A", "Wreck"})
        Kill(target);
    Explosion();
    // The timer is read only from the moment the end begins, so that the first value collected is
    // the first one the countdown shows.
    while (!mission->menuStarted)
        rt.RunFrames(1);

    const std::string prefix = "LOADING DEBRIEF IN: ";
    std::vector<float> shown;
    Handle<SceneObject> missionObject = mission->Object().Self();
    std::string last;
    // 400 frames are well over the three seconds needed, so a countdown that never finishes fails
    // the test instead of hanging it.
    for (int frame = 0; frame < 400 && scene().Name() == "Mission Test"; ++frame) {
        std::string text = Text("/End Screen/Timer");
        // Keeps a value only when the label changes and has the countdown's prefix. This drops
        // repeats, and also the marker text returned once the scene with the timer is gone.
        if (text != last && text.rfind(prefix, 0) == 0)
            shown.push_back(std::stof(text.substr(prefix.size())));
        last = text;
        rt.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(WaitForScene("Menu")) << "the menu never loaded after the countdown";
    // Three seconds at about 60 frames a second give some 180 values. The lower bound is loose,
    // but it still rules out a label that is updated only once a second.
    ASSERT_GE(shown.size(), 100u);
    EXPECT_LT(shown.front(), 3.0f);
    EXPECT_GT(shown.front(), 2.9f) << "the countdown did not start from three seconds";
    for (size_t i = 1; i < shown.size(); ++i)
        ASSERT_LT(shown[i], shown[i - 1]) << "the countdown went back up";
    // The last value may fall below zero by no more than one frame's step, about 0.017. The one
    // before it must still be positive, so the countdown stops at the first value that reaches
    // zero.
    EXPECT_LE(shown.back(), 0.0f);
    EXPECT_GT(shown.back(), -0.02f);
    EXPECT_GT(shown[shown.size() - 2], 0.0f) << "the countdown kept going after reaching zero";

    // What the menu finds in the carrier for the debrief.
    ASSERT_EQ(DataCarrier::GetInstance(), carrier) << "the results did not reach the menu";
    EXPECT_EQ(carrier->missionStatus, "SUCCESS");
    EXPECT_TRUE(carrier->isMission);
    EXPECT_FALSE(carrier->isFreeplay);
    EXPECT_TRUE(carrier->hasStats);
    // The scene's own index, set by the mission scene, as opposed to the mission index, which came
    // from the menu and must stay at 0.
    EXPECT_EQ(carrier->sceneIndex, 2);
    EXPECT_EQ(carrier->missionIndex, 0) << "the menu's mission choice was overwritten";
    EXPECT_EQ(carrier->callsign, "VIPER");
    EXPECT_EQ(carrier->t72, 1);
    EXPECT_EQ(carrier->bmp2, 1);
    EXPECT_EQ(carrier->vab, 1);
    // The "Wreck" was destroyed as well but is no vehicle type and adds nothing, which leaves 2150
    // for the other three.
    EXPECT_EQ(carrier->MoneyEarned, 1000 + 700 + 450);
}

class MissionWithoutMenuTest : public MissionTest {
protected:
    // Passing false makes the base class build the content directory without the shipped scenes,
    // so the countdown has no "Menu" to load.
    MissionWithoutMenuTest() : MissionTest(false) {}
};

TEST_F(MissionWithoutMenuTest, TheEndScreenStaysAndSaysWhy) {
    ASSERT_FALSE(rt.Content().HasScene("Menu"));
    Play(2);
    LogCapture log;
    mission->LaunchDrone();
    Kill("HMMWV C");
    Explosion();
    // Long enough for the delay of 0.2 seconds and the three-second countdown after it, so the
    // attempt to load the menu has been made by the time of the checks.
    rt.RunSeconds(4);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Menu"));
    EXPECT_EQ(scene().Name(), "Mission Test");
    EXPECT_EQ(carrier->missionStatus, "SUCCESS");
}

TEST_F(MissionTest, ARealStrikeOnTheLastTargetWinsTheMission) {
    Play(2);
    game::Vehicle* target = VehicleNamed("HMMWV C");
    ASSERT_NE(target, nullptr);
    // Launch straight over the target and dive onto it.
    SceneObject* point = Find("/Launch Point");
    // The launch point has to be moved before LaunchDrone(), which places the drone there.
    point->SetPosition(target->Object().Position() + Vec3(0, 4, 0));
    mission->LaunchDrone();
    game::DroneScript* drone = Drones().at(0);
    drone->flightModeIndex = -1;  // no stick input: a falling body
    // A frame of zero length lets the drone start up without moving it, so that its body is ready
    // for the velocity set next.
    rt.Frame(0);
    drone->rb->SetVelocity(Vec3(0, -8, 0));
    // At 8 units a second or more the drop of 4 units takes at most half a second. With the 0.2
    // seconds before the end, one second covers both.
    rt.RunSeconds(1);
    EXPECT_TRUE(target->isDead) << "the strike did not destroy the target";
    EXPECT_TRUE(mission->menuStarted) << "destroying the last target did not end the mission";
    EXPECT_EQ(carrier->missionStatus, "SUCCESS");
    EXPECT_EQ(carrier->humvee, 1);
    EXPECT_EQ(carrier->humveeEarned, 300);
}

// The shipped mission scenes: every mission switches on its own map, its targets are wired to pay and to
// be recounted, its drones are enough to destroy everything, and destroying everything wins it and pays
// exactly the targets' own rewards.
TEST_F(MissionTest, EveryShippedMissionIsWiredAndWinnable) {
    // The order is part of the check: a name's position here must equal the `sceneIndex` stored in
    // that scene.
    const char* scenes[] = {"Mission Field", "Mission Woods", "Mission Village", "Mission Line"};
    for (int sceneIndex = 0; sceneIndex < 4; ++sceneIndex) {
        const std::string name = scenes[sceneIndex];
        ASSERT_TRUE(rt.Content().HasScene(name)) << name;
        // The loop has no bound of its own, because the number of missions is known only once the
        // scene is loaded. The break at the end of the body stops it after the last one.
        for (int m = 0;; ++m) {
            SCOPED_TRACE(name + ", mission " + std::to_string(m + 1));
            rt.ResetScene("Menu Stand-in");
            Play(m, "VIPER", name);
            if (m == 0) {
                EXPECT_GE(mission->maxMissionDrones.size(), 3u)
                    << "a mission scene with fewer than three missions";
                EXPECT_EQ(mission->sceneIndex, sceneIndex) << "the menu would credit the wrong scene";
            }
            const size_t missions = mission->maxMissionDrones.size();
            // The four lists run in parallel, one entry per mission. Their lengths are asserted
            // first because the loop below indexes the maps and pictures by the same number.
            ASSERT_EQ(mission->mapObject.size(), missions);
            ASSERT_EQ(mission->missionVehicles.size(), missions);
            ASSERT_EQ(mission->targetPics.size(), missions);
            for (size_t k = 0; k < missions; ++k) {
                EXPECT_EQ(mission->mapObject[k]->ActiveSelf(), static_cast<int>(k) == m) << "map " << k + 1;
                EXPECT_EQ(mission->targetPics[k]->ActiveSelf(), static_cast<int>(k) == m)
                    << "targets picture " << k + 1;
            }

            // Added up from the targets' own fields before anything is killed, which gives an
            // expected payout that does not depend on the mission's own sums.
            int vehicles = 0, soldiers = 0, reward = 0;
            for (const Handle<SceneObject>& h : mission->vehicles) {
                ASSERT_TRUE(h);
                EXPECT_EQ(h->Parent(), nullptr);
                if (auto* v = h->Get<game::Vehicle>()) {
                    ++vehicles;
                    reward += v->moneyEarnedOnKill;
                    EXPECT_GT(v->moneyEarnedOnKill, 0) << h->Name() << " pays nothing";
                    EXPECT_TRUE(v->droneController) << h->Name() << " would never be paid";
                } else if (auto* s = h->Get<game::StationarySoldier>()) {
                    ++soldiers;
                    reward += s->rewardAmount;
                    EXPECT_TRUE(s->isKamikaze && s->missionScript.Get() == mission)
                        << h->Name() << " would not be recounted when he dies";
                } else if (auto* s = h->Get<game::Soldier>()) {
                    ++soldiers;
                    reward += s->rewardAmount;
                    EXPECT_TRUE(s->isKamikaze && !s->isDropper && s->missionScript.Get() == mission)
                        << h->Name() << " would not be recounted when he dies";
                } else {
                    // Every entry must be one of the three kinds above. Anything else would be
                    // missing from the reward sum and from the estimate of drones needed.
                    ADD_FAILURE() << h->Name() << " is in the target group but is no target";
                }
            }
            EXPECT_GE(vehicles, 1);
            // Two body hits destroy any vehicle and one blast a soldier.
            EXPECT_GE(mission->dronesLeft, 2 * vehicles + soldiers)
                << "the mission gives too few drones to win";

            // No drone is launched here. Destroying all targets is enough to win, so this checks
            // the wiring and the payout, while the number of drones is covered by the estimate
            // above.
            mission->KillAllVehicles();
            rt.RunSeconds(0.3);
            EXPECT_EQ(carrier->missionStatus, "SUCCESS");
            // Every target was killed outright, so the sum holds kill rewards only and no damage
            // rewards.
            EXPECT_EQ(carrier->MoneyEarned, reward) << "the debrief would not pay the targets' own rewards";
            if (static_cast<size_t>(m + 1) >= missions) break;
        }
    }
}

}  // namespace
}  // namespace missiontest
