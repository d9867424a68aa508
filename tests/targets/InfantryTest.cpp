// Soldiers in a real headless scene with physics and a baked navigation mesh, built from the game's own
// soldier templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/drones/BlastPasses.h"
#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/KillFeedElement.h"
#include "Scripts/modes/MissionScript.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/BloodDroplet.h"
#include "Scripts/targets/BloodSplatter.h"
#include "Scripts/targets/InfantryComponents.h"
#include "Scripts/targets/Soldier.h"
#include "Scripts/targets/StationarySoldier.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyNames.h"
#include "engine/nav/Module.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/render/AnimationState.h"
#include "engine/render/DecalProjector.h"
#include "engine/render/Module.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"
#include "engine/ui/TextLabel.h"

namespace {

using engine::Json;
using engine::SceneObject;
using engine::Vec3;

// Writes a vector as the three-element array [x, y, z]. Scene data uses this form for positions
// and also for box sizes and centres, so Load and the tests pass all of them through here.
Json At(Vec3 p) {
    return Json::array({p.x, p.y, p.z});
}
// Writes a link to another scene object as {"ref": path}. The path starts at the scene root and
// names a child through its parent, as in "/Canvas/Line". It has to match the names Load gives the
// yard's objects.
Json Ref(const std::string& path) {
    return {{"ref", path}};
}

// Googletest builds a new fixture for each test, so runtime state never passes from one test to
// another. Within a test that calls Load several times, the runtime and its systems stay the same
// and just the scene changes.
class InfantryTest : public ::testing::Test {
protected:
    // Registers the component types before any scene is loaded, because the scene data names its
    // components by type. Render types are registered for the animators, emitters and decals on
    // the soldiers, though no render system is installed here.
    InfantryTest() {
        engine::log::SetEchoLevel(engine::LogLevel::Error);
        game::DefineGameVocabulary();
        engine::RegisterPhysicsComponents(rt.Types());
        engine::RegisterNavComponents(rt.Types());
        engine::RegisterRenderComponents(rt.Types());
        engine::ui::RegisterUiComponents(rt.Types());
        game::RegisterModesComponents(rt.Types());
        game::RegisterInfantryComponents(rt.Types());
        // The install calls return references, and their addresses are kept: tests hand the
        // physics world to BlastInfantry, and Load asks the navigation system whether a mesh was
        // baked.
        world = &engine::InstallPhysics(rt);
        nav = &engine::InstallNav(rt);
        engine::ui::InstallUi(rt);
        rt.Content().Rescan();
    }

    // The yard every test stands in: tagged ground, three checkpoints, the mission's controllers, a
    // kill feed with its line template and the carrier of results, plus the given objects.
    void Load(std::vector<Json> objects) {
        // The names here are an agreement with the helpers below, which look up "/Carrier",
        // "/Mission", "/Roster" and "/Canvas/Kill Feed" by path. The ground box is 1 high and
        // centred at y = -0.5, so its top lies at y = 0, the height of the checkpoints and the
        // level the fall tests measure against.
        std::vector<Json> all = {
            {{"name", "Ground"},
             {"tag", "Ground"},
             {"layer", "Ground"},
             {"position", At({0, -0.5f, 0})},
             {"components", {{{"type", "BoxShape"}, {"size", At({60, 1, 60})}}}}},
            {{"name", "CP0"}, {"position", At({8, 0, 0})}},
            {{"name", "CP1"}, {"position", At({8, 0, 8})}},
            {{"name", "CP2"}, {"position", At({0, 0, 8})}},
            {{"name", "Carrier"}, {"components", {{{"type", "DataCarrier"}}}}},
            {{"name", "Mission"}, {"components", {{{"type", "MissionScript"}}}}},
            {{"name", "Canvas"},
             {"components", {{{"type", "Canvas"}}}},
             {"children",
              {{{"name", "Kill Feed"},
                {"components",
                 {{{"type", "Widget"}}, {{"type", "KillFeed"}, {"feedElement", Ref("/Canvas/Line")}}}}},
               {{"name", "Line"},
                {"components",
                 {{{"type", "Widget"}},
                  {{"type", "TextLabel"}},
                  {{"type", "KillFeedElement"}, {"text", Ref("/Canvas/Line")}}}}}}}},
            {{"name", "Roster"},
             {"components",
              {{{"type", "DroneController"},
                {"isMission", true},
                {"killFeed", Ref("/Canvas/Kill Feed")},
                {"missionScript", Ref("/Mission")}}}}}};
        // The test's own objects join the yard at the root, so a test finds them as "/" plus the
        // name. They should not reuse a yard name, or a path would no longer point to one object.
        all.insert(all.end(), objects.begin(), objects.end());
        // The counter gives each load a scene name of its own, "Infantry Yard 1", then "Infantry
        // Yard 2", so a test that loads in a loop adds a new scene each time instead of reusing a
        // name.
        const std::string sceneName = "Infantry Yard " + std::to_string(++loads);
        rt.Content().AddScene(sceneName, {{"scene", sceneName}, {"objects", all}});
        std::vector<engine::ContentError> errors;
        bool loaded = rt.LoadSceneNow(sceneName, &errors);
        std::string text;
        for (auto& e : errors)
            text += e.Text() + "\n";
        // The collected content errors become the failure message, so a misspelt field or path
        // shows up here. The ASSERT macros return from the function they stand in, which is why
        // Load must return void.
        ASSERT_TRUE(loaded) << text;
        // A yard nobody walks in is never baked.
        const bool walkers = !rt.GetScene().FindComponents<engine::NavAgent>(true).empty();
        // The check works in both directions: walkers without a mesh fail, and so does a mesh
        // without walkers. When a test loads several yards in turn, a yard of stationary soldiers
        // must therefore not still hold the mesh of the yard before it.
        ASSERT_EQ(nav->Mesh().IsBaked(), walkers) << "the yard's navigation mesh does not match its walkers";
    }

    // A walker on the three-checkpoint loop, belonging to no mode unless told.
    static Json Walker(const std::string& name, Vec3 at, Json soldier = Json::object()) {
        // These are defaults; update then replaces whole values key by key. Passing a
        // "checkpoints" list with one entry leaves a route of one checkpoint, not four.
        Json fields = {{"type", "Soldier"},
                       {"isDropper", false},
                       {"checkpoints", {Ref("/CP0"), Ref("/CP1"), Ref("/CP2")}}};
        fields.update(soldier);
        return {
            {"name", name}, {"template", "Walking Rifleman"}, {"position", At(at)}, {"components", {fields}}};
    }

    static Json Stationary(const std::string& name, const std::string& templ, Vec3 at,
                           Json soldier = Json::object()) {
        // Unlike Walker, this wires the soldier to the roster and the mission from the start. A
        // test that wants a soldier without a mission has to erase "missionScript" from the first
        // component afterwards.
        Json fields = {{"type", "StationarySoldier"},
                       {"droneController", Ref("/Roster")},
                       {"missionScript", Ref("/Mission")}};
        fields.update(soldier);
        return {{"name", name}, {"template", templ}, {"position", At(at)}, {"components", {fields}}};
    }

    // A missing object is reported by its path and then returned as null. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value. The typed helpers below dereference
    // the result at once, so give them paths the loaded yard contains.
    SceneObject* Find(const std::string& path) {
        SceneObject* o = rt.GetScene().Find(path);
        EXPECT_NE(o, nullptr) << path << " is missing from the yard";
        return o;
    }
    game::Soldier* SoldierAt(const std::string& path) { return Find(path)->Get<game::Soldier>(); }
    game::StationarySoldier* StationaryAt(const std::string& path) {
        return Find(path)->Get<game::StationarySoldier>();
    }
    game::DataCarrier& Carrier() { return *Find("/Carrier")->Get<game::DataCarrier>(); }
    game::KillFeed& Feed() { return *Find("/Canvas/Kill Feed")->Get<game::KillFeed>(); }
    // Returns the texts in the order of spawnedLines. Lines whose object is gone are skipped,
    // while a line whose element has no label still counts, as an empty string. Tests can thus use
    // the size as the number of kills on show.
    std::vector<std::string> FeedLines() {
        std::vector<std::string> out;
        for (auto& line : Feed().spawnedLines)
            if (line)
                if (auto* e = line->Get<game::KillFeedElement>()) out.push_back(e->text ? e->text->text : "");
        return out;
    }
    int Droplets() { return static_cast<int>(rt.GetScene().FindComponents<game::BloodDroplet>().size()); }
    // Counts every decal projector in the scene, whatever made it. An object with a projector of
    // its own, added to the yard, would be counted as blood.
    int Stains() {
        return static_cast<int>(rt.GetScene().FindComponents<engine::render::DecalProjector>().size());
    }
    // Every droplet thrown is still flying or has become one stain on the ground.
    int DropletsThrown() { return Droplets() + Stains(); }
    game::MissionScript& Mission() { return *Find("/Mission")->Get<game::MissionScript>(); }
    // Makes the given objects the mission's targets, as its target group would, once the mission has
    // started (on its first frame it finds the carrier it pays into).
    void MissionTargets(const std::vector<std::string>& paths) {
        // This frame has to run before a test kills anyone it expects the mission to pay for. The
        // targets are then appended to what the mission already lists, so calling this twice with
        // the same path would enter that soldier twice.
        rt.RunFrames(1);
        for (const std::string& path : paths)
            Mission().vehicles.push_back(Find(path)->Self());
    }

    // Member order matters little to the two pointers below, which are filled in by the
    // constructor body once the runtime exists. The runtime reads the game's content directory,
    // where the scenes of these tests are not stored: Load adds them in memory.
    engine::Runtime rt{engine::RuntimeOptions{.headless = true, .contentDir = STRIKEFEED_TEST_CONTENT_DIR}};
    engine::NavSystem* nav = nullptr;
    engine::PhysicsWorld* world = nullptr;
    int loads = 0;
};

// ---- walking and hiding ----

TEST_F(InfantryTest, WalkerVisitsHisCheckpointsInALoop) {
    // The test follows the agent's destination instead of the soldier's body. Each change of
    // destination is turned into a checkpoint index and recorded, which gives the order of the
    // route without depending on where exactly he turns.
    Load({Walker("Walker", {0, 0, 0})});
    game::Soldier* s = SoldierAt("/Walker");
    const std::vector<Vec3> cps = {{8, 0, 0}, {8, 0, 8}, {0, 0, 8}};
    std::vector<int> visited;
    // A destination more than half a unit from all three checkpoints gives -1. It then lands in
    // the visited list and breaks the comparison, so a detour cannot go unnoticed.
    auto nearest = [&](Vec3 d) {
        for (int i = 0; i < 3; ++i)
            if (glm::length(d - cps[i]) < 0.5f) return i;
        return -1;
    };
    // This sets all three coordinates to -100, far from the route, so the first destination is
    // recorded as a change. That first look happens before any frame runs, which means the walker
    // must already be heading for checkpoint 0 after the load.
    Vec3 last{-100};
    // The limit of 3600 frames is one minute at 60 frames a second, and the loop ends sooner once
    // five destinations are known. Five are needed to see the wrap from 2 back to 0 and the normal
    // order resume after it.
    for (int frame = 0; frame < 60 * 60 && visited.size() < 5; ++frame) {
        Vec3 d = s->agent->Destination();
        if (glm::length(d - last) > 0.01f) {
            visited.push_back(nearest(d));
            last = d;
        }
        rt.RunFrames(1);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1}))
        << "the walker left his route or skipped a checkpoint";
    // The blend value X is 0.5 for walking; the startled walker's test expects 1.0 for running.
    EXPECT_FLOAT_EQ(s->animator->GetFloat("X"), 0.5f) << "the walker's legs did not play the walking blend";
    EXPECT_FALSE(s->isHiding) << "an unstartled walker lay down";
}

TEST_F(InfantryTest, WalkerWithOneCheckpointStaysOnIt) {
    Load({Walker("Walker", {0, 0, 0}, {{"checkpoints", {Ref("/CP0")}}})});
    game::Soldier* s = SoldierAt("/Walker");
    // The post is 8 units away and the check below accepts 1.2 short of it, so he has ten seconds
    // to cover at least 6.8 units. The rest of the time shows that he stays there.
    rt.RunSeconds(10);
    EXPECT_LT(glm::length(s->Object().Position() - Vec3(8, 0, 0)), 1.2f)
        << "the soldier wandered off his post";
    // With a single checkpoint, the next one is the same one: the index must stay 0 instead of
    // running past the end of the list.
    EXPECT_EQ(s->currentCheckpointIndex, 0);
    EXPECT_LT(glm::length(s->agent->Destination() - Vec3(8, 0, 0)), 0.01f);
}

TEST_F(InfantryTest, StartledWalkerRunsOnAndLiesDownOnlyOnArrival) {
    Load({Walker("Walker", {0, 0, 0})});
    game::Soldier* s = SoldierAt("/Walker");
    rt.RunSeconds(1);  // on his way to CP0
    // No frame runs between this call and the checks that follow, so speed, animation and
    // destination must all change inside GetStartled itself. He was still on his way to checkpoint
    // 0, yet he must now head for checkpoint 1 at (8, 0, 8).
    s->GetStartled();
    EXPECT_TRUE(s->isRunning);
    EXPECT_FLOAT_EQ(s->agent->speed, 4.0f) << "a startled soldier did not speed up";
    EXPECT_FLOAT_EQ(s->animator->GetFloat("X"), 1.0f) << "a startled soldier kept walking";
    EXPECT_LT(glm::length(s->agent->Destination() - Vec3(8, 0, 8)), 0.01f)
        << "a startled soldier did not run on to the next checkpoint";
    EXPECT_FALSE(s->isHiding) << "a startled walker dropped before reaching cover";

    // The loop stops on the first frame in which he hides, so the distance is measured in that
    // very frame. Checking it only after the loop's later seconds would miss a soldier who lay
    // down early and then slid on.
    bool hidEarly = false;
    for (int frame = 0; frame < 60 * 20 && !s->isHiding; ++frame) {
        rt.RunFrames(1);
        hidEarly |= s->isHiding && glm::length(s->Object().Position() - Vec3(8, 0, 8)) > 1.5f;
    }
    ASSERT_TRUE(s->isHiding) << "the startled soldier never lay down";
    EXPECT_FALSE(hidEarly) << "the soldier lay down before reaching the checkpoint";
    EXPECT_TRUE(s->animator->GetBool("LieDown"));
    EXPECT_FLOAT_EQ(s->movingState, 0.0f);
    // The LieDown flag is set when he hides, but the figure needs time to reach the "Lie" state,
    // so the state is checked three seconds later. The same wait shows that he does not resume his
    // route.
    rt.RunSeconds(3);
    EXPECT_LT(glm::length(s->Object().Position() - Vec3(8, 0, 8)), 1.5f)
        << "a hiding soldier got up and walked on";
    EXPECT_TRUE(s->animator->IsInState("Lie")) << "the hiding soldier's figure is not lying";
}

TEST_F(InfantryTest, StartledStationarySoldiersLieDownAtOnce) {
    // The two soldiers reach the same behaviour by different code: the guard is a
    // StationarySoldier, the post a Soldier with isStationary set. Neither has a place to run to,
    // so both must hide within the call, before any frame runs.
    Load({Stationary("Guard", "Stationary Rifleman", {3, 0, -3}),
          Walker("Post", {-3, 0, -3}, {{"isStationary", true}})});
    game::StationarySoldier* guard = StationaryAt("/Guard");
    game::Soldier* post = SoldierAt("/Post");
    guard->GetStartled();
    post->GetStartled();
    EXPECT_TRUE(guard->isHiding) << "a startled rifleman in position stayed on his feet";
    EXPECT_TRUE(post->isHiding) << "a startled soldier who does not walk stayed on his feet";
    EXPECT_FALSE(post->isRunning);
    EXPECT_TRUE(guard->animator->GetBool("LieDown"));
    EXPECT_TRUE(post->animator->GetBool("LieDown"));
}

// ---- death ----

TEST_F(InfantryTest, KilledWalkerFallsAsARagDollAndDropsHisRifle) {
    Load({Walker("Walker", {0, 0, 0})});
    game::Soldier* s = SoldierAt("/Walker");
    rt.RunSeconds(1);
    // The head, the rifle and the starting values are taken while he is still alive, because death
    // detaches the rifle and the later checks compare against his standing height and place.
    SceneObject* head = Find("/Walker/Body/Head");
    SceneObject* rifle = s->rifle.Get();
    const float headHeight = head->Position().y;
    const Vec3 where = s->Object().Position();
    s->StartDeath();
    EXPECT_TRUE(s->isDead);
    EXPECT_FALSE(s->agent->Enabled()) << "a dead soldier keeps walking his route";
    EXPECT_FALSE(s->animator->Enabled()) << "a dead soldier's animation keeps playing";
    EXPECT_FALSE(s->Arrow->ActiveSelf()) << "the target arrow still hangs over a dead soldier";
    EXPECT_EQ(rifle->Parent(), nullptr) << "the rifle is still in the dead soldier's hands";
    // Bones without a rigid body are passed over. Those with one must switch from following the
    // animation to being moved by physics, which takes both flags: not kinematic, and under
    // gravity.
    for (auto& bone : s->bones)
        if (auto* body = bone->Get<engine::RigidBody>()) {
            EXPECT_FALSE(body->isKinematic) << bone->Name() << " stayed stiff after death";
            EXPECT_TRUE(body->useGravity) << bone->Name() << " floats after death";
        }
    EXPECT_FALSE(rifle->Get<engine::RigidBody>()->isKinematic);

    rt.RunSeconds(3);
    // The ground's top is at y = 0. A drop of 0.8 proves that he fell over, and the lower limit of
    // -0.2 allows a little sinking into the surface but not falling through it.
    EXPECT_LT(head->Position().y, headHeight - 0.8f) << "the dead soldier is still standing";
    EXPECT_GT(head->Position().y, -0.2f) << "the dead soldier fell through the ground";
    EXPECT_LT(rifle->Position().y, 0.5f) << "the dropped rifle hangs in the air";
    // The bones fall as separate bodies while the root object stays where he died, so code that
    // needs the body's place must read a bone and not the root.
    EXPECT_LT(glm::length(s->Object().Position() - where), 0.01f) << "a dead soldier's root kept moving";
}

TEST_F(InfantryTest, BloodOffPlaysNoEffectsAndThrowsNoDroplets) {
    // The two soldiers cover both classes, one in freeplay and one in a dropper mission. The guard
    // reaches the kill feed through the roster, while the walker is given no feed here, so two
    // deaths are expected to leave a single line.
    Load({Walker("Walker", {0, 0, 0}, {{"isFreeplay", true}, {"bloodEnabled", false}}),
          Stationary("Guard", "Stationary Rifleman", {3, 0, -3},
                     {{"isDropper", true}, {"bloodEnabled", false}})});
    SoldierAt("/Walker")->StartDeath();
    StationaryAt("/Guard")->StartDeath();
    rt.RunSeconds(3);
    EXPECT_EQ(Droplets() + Stains(), 0) << "blood was shown with blood switched off";
    EXPECT_FALSE(Find("/Walker/Body/Torso/Blood Burst")->ActiveSelf());
    EXPECT_FALSE(Find("/Guard/Body/Torso/Blood Mist")->Get<engine::render::ParticleEmitter>()->IsPlaying());
    EXPECT_EQ(FeedLines(), std::vector<std::string>{"SOLDIER ELIMINATED"})
        << "switching blood off also lost the kill line";
}

// ---- what a blast does to them ----

// The strike's infantry pass, run on real soldiers: the soldiers' flags decide who bleeds, dies or runs.
TEST_F(InfantryTest, BlastKillsAndStartlesUpToTheBoundaries) {
    // One row describes one soldier, his distance from the blast and the outcome. A row may expect
    // neither death nor a startle, but no row expects both, since a soldier killed by the blast
    // must not also go into hiding.
    struct Case {
        const char* what;
        const char* templ;  // "" for a soldier who could walk (the warhead's radii apply)
        Json fields;
        float distance;
        bool dies, startled;
    };
    // Warhead radii 4 (lethal) and 10 (startle); the blast's own radius 12 (stationary: lethal 9.6).
    const Case cases[] = {
        {"a soldier exactly at the lethal radius", "", {}, 4.0f, true, false},
        {"a soldier just outside the lethal radius", "", {}, 4.1f, false, true},
        {"a soldier exactly at the startle radius", "", {}, 10.0f, false, false},
        {"a hiding soldier in the startle ring", "", {{"isHiding", true}}, 6.0f, false, false},
        {"a rifleman exactly at 0.8 of the blast radius", "Stationary Rifleman", {}, 9.6f, true, false},
        {"a rifleman between 0.8 and 1.0 of the blast radius", "Stationary Rifleman", {}, 10.5f, false, true},
        {"a hitchhiker between 0.8 and 1.0 of the blast radius", "Hitchhiker", {}, 10.5f, false, false},
    };
    // The rows pin down which side of each limit counts. At exactly 4.0 a walker dies, at 4.1 he
    // is startled, and at exactly 10.0 he is left alone. For a rifleman the limit is 0.8 * 12 =
    // 9.6, which still kills; at 10.5 he is startled although the warhead's 10 is already passed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json fields = c.fields;
        fields["isStationary"] = true;  // he stands where the blast expects him
        Load({*c.templ ? Stationary("Target", c.templ, {0, 0, 0}, fields)
                       : Walker("Target", {0, 0, 0}, fields)});
        rt.RunFrames(2);
        SceneObject* target = Find("/Target");
        // The centre is worked out from where the soldier stands after the two frames, so any
        // settling on the ground does not change the tested distance.
        const Vec3 centre = target->Position() - Vec3(c.distance, 0, 0);
        // The arguments after the centre are the blast's radius 12, its force 5, the lethal radius
        // 4 and the startle radius 10.
        game::BlastInfantry(*world, centre, 12, 5, 4, 10);
        bool dead = false, hiding = false;
        if (auto* s = target->Get<game::Soldier>()) {
            // A soldier whose row starts him in hiding is reported as not startled, because his
            // flag was set before the blast and says nothing about it.
            dead = s->isDead;
            hiding = s->isHiding && !c.fields.contains("isHiding");
        } else if (auto* s = target->Get<game::StationarySoldier>()) {
            dead = s->isDead;
            hiding = s->isHiding;
        }
        EXPECT_EQ(dead, c.dies);
        EXPECT_EQ(hiding, c.startled);
    }
}

TEST_F(InfantryTest, BlastOnASoldierOutsideItsReachLeavesHimAlone) {
    // The blast is set off 5 units away with a radius of 3 and a lethal radius of 8. By distance
    // alone he would die, since 5 is less than 8, so he survives just because none of his shapes
    // lies within 3 units.
    Load({Walker("Target", {0, 0, 0}, {{"isStationary", true}})});
    rt.RunFrames(2);
    SceneObject* target = Find("/Target");
    // Lethal radius larger than the blast: only a shape inside the blast brings a soldier into it.
    game::BlastInfantry(*world, target->Position() - Vec3(5, 0, 0), 3, 5, 8, 10);
    EXPECT_FALSE(target->Get<game::Soldier>()->isDead) << "a soldier died to a blast that did not reach him";
}

TEST_F(InfantryTest, SecondBlastMakesTheDeadBleedAndPushesHisBody) {
    Load({Walker("Target", {0, 0, 0},
                 {{"isStationary", true}, {"isFreeplay", true}, {"killFeed", Ref("/Canvas/Kill Feed")}})});
    rt.RunFrames(2);
    SceneObject* target = Find("/Target");
    game::Soldier* s = target->Get<game::Soldier>();
    // Two units is well inside the lethal radius of 4. Both blasts use this same centre, on the
    // negative x side, so the second one should push the body towards positive x.
    const Vec3 centre = target->Position() - Vec3(2, 0, 0);
    game::BlastInfantry(*world, centre, 12, 5, 4, 10);
    ASSERT_TRUE(s->isDead);
    // The wait lets the droplets of the first death land, the mist run out and the body come to
    // rest. Without it the checks after the second blast could pass on what the first one left
    // behind.
    rt.RunSeconds(3);
    ASSERT_EQ(DropletsThrown(), 3);
    SceneObject* torso = Find("/Target/Body/Torso");
    const Vec3 before = torso->Position();
    auto* mist = Find("/Target/Body/Torso/Blood Mist")->Get<engine::render::ParticleEmitter>();
    // The mist must have stopped by now, or finding it playing after the second blast would prove
    // nothing.
    ASSERT_FALSE(mist->IsPlaying());
    // The force rises from 5 to 40 here, so that the push on the body is large enough to tell
    // apart from its settling.
    game::BlastInfantry(*world, centre, 12, 40, 4, 10);
    EXPECT_TRUE(mist->IsPlaying()) << "a dead soldier hit again did not bleed";
    EXPECT_TRUE(Find("/Target/Body/Torso/Blood Burst")->ActiveSelf());
    rt.RunSeconds(2);
    // One discharge throws three droplets, so the total goes from 3 to 6. Flying droplets and
    // stains are added together, which makes the count independent of how many have landed.
    EXPECT_EQ(DropletsThrown(), 6) << "a dead soldier hit again threw no new droplets";
    EXPECT_EQ(FeedLines().size(), 1u) << "a dead soldier hit again was reported killed twice";
    EXPECT_GT(torso->Position().x - before.x, 0.3f) << "the blast did not throw the dead body";
}

// ---- rewards and tallies ----

TEST_F(InfantryTest, MissionKillsCreditTheRightTally) {
    struct Case {
        const char* name;
        const char* templ;
        int reward;
        int infantry, infantryEarned, sniperEarned;
    };
    const Case cases[] = {{"Rifleman", "Stationary Rifleman", 150, 1, 150, 0},
                          {"Sniper", "Sniper", 300, 0, 0, 300},
                          {"Rider", "Hitchhiker", 120, 1, 120, 0}};
    std::vector<Json> targets;
    // The position is raised by 4 before it is used, so the three soldiers stand at x = -2, 2 and
    // 6.
    float x = -6;
    for (const Case& c : cases)
        targets.push_back(Stationary(c.name, c.templ, {x += 4, 0.5f, -3},
                                     {{"isKamikaze", true}, {"rewardAmount", c.reward}}));
    Load(targets);
    MissionTargets({"/Rifleman", "/Sniper", "/Rider"});
    game::DataCarrier& carrier = Carrier();
    game::MissionScript& mission = Mission();
    int dead = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Tally {
            int infantry, infantryEarned, sniperEarned, sniper, MoneyEarned;
        };
        // The carrier keeps adding up over the three kills, so each kill is judged by the
        // difference from this snapshot. After the rifleman, the sniper and the rider, MoneyEarned
        // has grown by 150, 300 and 120, which makes 570.
        const Tally before{carrier.infantry, carrier.infantryEarned, carrier.sniperEarned, carrier.sniper,
                           carrier.MoneyEarned};
        const size_t lines = FeedLines().size();
        // No frame runs between the death and the checks, so the tallies, the mission's recount
        // and the feed line must all be done when StartDeath returns.
        StationaryAt(std::string("/") + c.name)->StartDeath();
        ++dead;
        EXPECT_EQ(carrier.infantry - before.infantry, c.infantry);
        // Only the mission's recount counts snipers.
        EXPECT_EQ(carrier.sniper - before.sniper, c.sniperEarned > 0 ? 1 : 0)
            << "the mission did not recount its targets";
        EXPECT_EQ(carrier.infantryEarned - before.infantryEarned, c.infantryEarned)
            << "the debrief paid the kill as the wrong kind";
        EXPECT_EQ(carrier.sniperEarned - before.sniperEarned, c.sniperEarned)
            << "the debrief paid the kill as the wrong kind";
        EXPECT_EQ(carrier.MoneyEarned - before.MoneyEarned, c.reward) << "the kill was not paid exactly once";
        EXPECT_EQ(mission.killed, dead) << "the mission's target counters were not refreshed";
        // With three targets, killed goes 1, 2, 3 while remaining goes 2, 1, 0.
        EXPECT_EQ(mission.remaining, 3 - dead) << "the mission's target counters were not refreshed";
        ASSERT_EQ(FeedLines().size(), lines + 1) << "the kill feed did not report the kill";
        EXPECT_EQ(FeedLines().back(), "SOLDIER ELIMINATED");
    }
    // The dead soldiers are linked to both the roster and the mission. The roster is marked
    // isMission, and the money must arrive by the mission's path alone.
    EXPECT_EQ(Find("/Roster")->Get<game::DroneController>()->MoneyEarned, 0)
        << "the roster paid mission soldiers a second time";
}

TEST_F(InfantryTest, MissionWalkerCreditsHimselfAndPostsToTheMissionFeed) {
    Load({Walker("Walker", {0, 0, 0},
                 {{"isKamikaze", true},
                  {"missionScript", Ref("/Mission")},
                  {"killFeed", Ref("/Canvas/Kill Feed")},
                  {"rewardAmount", 250}}),
          Walker("Second", {4, 0, 0}, {{"isKamikaze", true}, {"missionScript", Ref("/Mission")}})});
    // Both walkers are made targets but one is killed, so the counters must read one killed and
    // one remaining. A recount that took in the whole list as dead would show here.
    MissionTargets({"/Walker", "/Second"});
    SoldierAt("/Walker")->StartDeath();
    EXPECT_EQ(Carrier().infantry, 1);
    EXPECT_EQ(Carrier().infantryEarned, 250);
    EXPECT_EQ(Carrier().MoneyEarned, 250);
    EXPECT_EQ(FeedLines(), std::vector<std::string>{"SOLDIER ELIMINATED"});
    EXPECT_EQ(Mission().killed, 1) << "the mission's target counters were not refreshed";
    EXPECT_EQ(Mission().remaining, 1) << "the mission's target counters were not refreshed";
}

// The training range has soldiers of the drone missions but no mission: they post their line to the feed
// the range wires them to, and pay nothing, so nothing of the range is left for the next debrief.
TEST_F(InfantryTest, SoldiersWithoutAMissionPostTheirKillAndPayNothing) {
    Json guard = Stationary("Guard", "Stationary Rifleman", {3, 0, -3}, {{"isKamikaze", true}});
    Json sniper = Stationary("Sniper", "Sniper", {-3, 0, -3}, {{"isKamikaze", true}});
    // The helper always wires in the mission, so the link is removed from its first component, the
    // StationarySoldier. The link to the roster stays, and through it the two still reach the kill
    // feed; the walker is given the feed directly.
    for (Json* s : {&guard, &sniper})
        (*s)["components"][0].erase("missionScript");
    Load({Walker("Walker", {0, 0, 0}, {{"isKamikaze", true}, {"killFeed", Ref("/Canvas/Kill Feed")}}), guard,
          sniper});
    rt.RunFrames(1);
    for (const char* who : {"/Walker", "/Guard", "/Sniper"}) {
        SCOPED_TRACE(who);
        const size_t lines = FeedLines().size();
        // The walker carries a Soldier and the other two a StationarySoldier, so the component
        // found decides which StartDeath is called.
        if (auto* s = Find(who)->Get<game::Soldier>())
            s->StartDeath();
        else
            StationaryAt(who)->StartDeath();
        ASSERT_EQ(FeedLines().size(), lines + 1) << "the kill was not reported on the feed";
        EXPECT_EQ(FeedLines().back(), "SOLDIER ELIMINATED");
    }
    const game::DataCarrier& carrier = Carrier();
    EXPECT_EQ(carrier.MoneyEarned, 0) << "a soldier of no mission was paid";
    EXPECT_EQ(carrier.infantryEarned + carrier.sniperEarned, 0);
    EXPECT_EQ(carrier.infantry + carrier.sniper, 0);
    EXPECT_FALSE(carrier.hasStats);
    EXPECT_EQ(Find("/Roster")->Get<game::DroneController>()->MoneyEarned, 0);
    rt.RunSeconds(2);
    // Three soldiers with one discharge of three droplets each make 9.
    EXPECT_EQ(DropletsThrown(), 9) << "every dead soldier should bleed once";
}

TEST_F(InfantryTest, DropperStationarySoldierBleedsTwice) {
    struct Case {
        const char* what;
        Json fields;
        int droplets;
    };
    const Case cases[] = {{"a dropper-mission soldier", {{"isDropper", true}}, 6},
                          {"a drone-mission soldier", {{"isKamikaze", true}}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new yard, so the blood of the dropper soldier is not counted for the
        // soldier after him.
        Load({Stationary("Guard", "Stationary Rifleman", {3, 0, -3}, c.fields)});
        rt.RunFrames(1);
        game::DataCarrier& carrier = Carrier();
        // The carrier is emptied after the first frame and before the kill, so the amounts checked
        // below come from this one death.
        carrier.ResetValues();
        StationaryAt("/Guard")->StartDeath();
        rt.RunSeconds(2);
        EXPECT_EQ(DropletsThrown(), c.droplets) << "the wrong number of blood discharges";
        // The test passes no rewardAmount, so 200 is the reward the soldier has by default. It is
        // the same in both cases: bleeding twice must not pay twice.
        EXPECT_EQ(carrier.infantryEarned, 200);
        EXPECT_EQ(carrier.MoneyEarned, 200);
    }
}

// ---- hitchhikers ----

TEST_F(InfantryTest, HitchhikerRidesHisVehicleAndFallsOffWhenKilled) {
    // The truck's box is 1 high with its centre 0.5 below the origin, so its top is level with the
    // truck's origin at y = 1. The rider, placed at 0.05 in the truck's frame, starts just above
    // that surface. The body is kinematic, so the truck moves just when the test moves it.
    Json carrierVehicle = {
        {"name", "Truck"},
        {"position", At({0, 1, 0})},
        {"components",
         {{{"type", "BoxShape"}, {"size", At({2.4f, 1, 5})}, {"center", At({0, -0.5f, 0})}},
          {{"type", "RigidBody"}, {"isKinematic", true}}}},
        {"children", {Stationary("Rider", "Hitchhiker", {0, 1, 0}, {{"isKamikaze", true}})}}};
    // The rider's position is written in the truck's frame.
    carrierVehicle["children"][0]["position"] = At({0, 0.05f, 0});
    Load({carrierVehicle});
    SceneObject* truck = Find("/Truck");
    game::StationarySoldier* rider = StationaryAt("/Truck/Rider");
    ASSERT_NE(rider, nullptr);
    EXPECT_FALSE(rider->rifle->Get<engine::Shape>()->Enabled())
        << "a rider's rifle collides with his vehicle";

    SceneObject* head = Find("/Truck/Rider/Body/Head");
    // The head's place is kept in the truck's frame. The truck's own travel then drops out of the
    // comparison, and what remains is how far the rider has slipped.
    const Vec3 seated = truck->WorldToLocal(head->Position());
    // At 60 frames a second this drives the truck at 4 units a second for two seconds, 8 units in
    // all, while the rider may shift by no more than 0.05.
    for (int frame = 0; frame < 120; ++frame) {
        truck->SetPosition(truck->Position() + Vec3(0, 0, 4.0f / 60));
        rt.RunFrames(1);
    }
    EXPECT_LT(glm::length(truck->WorldToLocal(head->Position()) - seated), 0.05f)
        << "the hitchhiker slid off his moving vehicle while alive";

    rider->StartDeath();
    EXPECT_EQ(rider->Object().Parent(), nullptr) << "a dead hitchhiker still rides the vehicle";
    // The rifle's shape is off during the ride to keep it from colliding with the truck. It must
    // be switched on again at death, so that the dropped rifle can land on something.
    EXPECT_TRUE(rider->rifle->Get<engine::Shape>()->Enabled());
    for (auto& bone : rider->bones)
        EXPECT_FALSE(bone->Get<engine::RigidBody>()->isKinematic) << bone->Name();
    // The jump of 20 units takes the truck's box out from under him. He must stay behind, which
    // works because he is no longer its child, and fall past y = 1 to the ground.
    truck->SetPosition(truck->Position() + Vec3(0, 0, 20));  // the vehicle drives away
    rt.RunSeconds(3);
    EXPECT_LT(head->Position().y, 0.6f) << "the dead hitchhiker did not fall to the ground";
}

// ---- droplets ----

TEST_F(InfantryTest, DropletsStainOnlyTheGround) {
    // The crate is 2 high and centred at y = 1, so its top is at y = 2 and the droplet released at
    // 2.6 lands on it. It carries no "Ground" tag or layer, unlike the yard's floor.
    Json crate = {{"name", "Crate"},
                  {"position", At({5, 1, 5})},
                  {"components", {{{"type", "BoxShape"}, {"size", At({2, 2, 2})}}}}};
    Load({crate});
    SceneObject* onGround = rt.GetScene().Spawn("Blood Droplet", {-5, 1, -5}, engine::Identity());
    SceneObject* onCrate = rt.GetScene().Spawn("Blood Droplet", {5, 2.6f, 5}, engine::Identity());
    ASSERT_TRUE(onGround && onCrate);
    // Handles are taken because a droplet that stains the ground is destroyed, after which the raw
    // pointers must not be used. A handle to a destroyed object tests as false, which is what the
    // checks below rely on.
    engine::Handle<SceneObject> groundDrop = onGround->Self(), crateDrop = onCrate->Self();
    rt.RunSeconds(2);

    EXPECT_FALSE(groundDrop) << "a droplet that reached the ground is still flying";
    EXPECT_TRUE(crateDrop) << "a droplet vanished on a crate";
    auto stains = rt.GetScene().FindComponents<engine::render::DecalProjector>();
    // This has to be an ASSERT, since the lines after it read the first stain and there would be
    // none to read if the list were empty.
    ASSERT_EQ(stains.size(), 1u) << "the ground should carry one stain and the crate none";
    SceneObject& stain = stains[0]->Object();
    EXPECT_NEAR(stain.Position().x, -5, 0.05f);
    // A falling drop meets the ground within one physics step, so its first contact may lie a little
    // inside the surface.
    EXPECT_NEAR(stain.Position().y, 0.1f, 0.05f) << "the stain floats off or sinks into the ground";
    EXPECT_NEAR(stain.Position().z, -5, 0.05f);
    // The projector must face straight down to print on the ground. A dot product above 0.99
    // allows a tilt of about 8 degrees.
    EXPECT_GT(glm::dot(stain.Forward(), Vec3(0, -1, 0)), 0.99f) << "the stain is not laid into the ground";
    float size = stain.LocalScale().x;
    // The size may vary from stain to stain, so any value from 1 to 2 is accepted, but width and
    // height must be equal.
    EXPECT_GE(size, 1.0f);
    EXPECT_LE(size, 2.0f);
    EXPECT_FLOAT_EQ(stain.LocalScale().y, size);
}

}  // namespace

// ---- desktop test keys ----

TEST_F(InfantryTest, TheKillKeyOnlyWorksOnTestSoldiers) {
    // D is also the drone's yaw-right key: a pilot turning must not kill every soldier on the map.
    Load({Walker("Walker", {0, 0, 0}), Walker("Test Walker", {4, 0, 0}, {{"isTest", true}}),
          Stationary("Guard", "Stationary Rifleman", {3, 0, -3}),
          Stationary("Test Guard", "Stationary Rifleman", {-3, 0, -3}, {{"isTest", true}})});
    // All four soldiers get the same single key press, with no release sent. One walker and one
    // guard have isTest set, so each class is checked with the flag and without it.
    engine::input::InputEvent press;
    press.kind = engine::input::InputEventKind::KeyDown;
    press.key = engine::input::KeyFromName("D");
    engine::input::InputSystem::Of(rt)->Inject(press);
    rt.RunFrames(2);
    EXPECT_FALSE(SoldierAt("/Walker")->isDead);
    EXPECT_FALSE(StationaryAt("/Guard")->isDead);
    EXPECT_TRUE(SoldierAt("/Test Walker")->isDead);
    EXPECT_TRUE(StationaryAt("/Test Guard")->isDead);
}
