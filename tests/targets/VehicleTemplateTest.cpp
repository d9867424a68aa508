// A vehicle wired in scene data, the way the vehicle templates wire theirs: every reference the reactions
// use resolves from JSON and a penetrating "Ammo" hit tears the loaded tank apart.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/modes/KillFeedElement.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/TankVehicle.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehicleComponents.h"
#include "engine/core/Log.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Module.h"
#include "engine/scene/Content.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"
#include "engine/ui/TextLabel.h"
#include "tests/targets/TargetsRuntime.h"

namespace {

using namespace engine;

// Reads the whole file into memory before parsing. A path that cannot be opened leaves the text
// empty, so parse is then given an empty string.
Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

class VehicleTemplate : public ::testing::Test {
protected:
    // The template is added before the scene is loaded because the Target object refers to it by
    // name. The scene supplies what the vehicle looks for around it: a kill feed with an inactive
    // line object, and a drone controller that points at that feed. Target itself names no feed
    // here, so the one it ends up with must have been found by the vehicle.
    VehicleTemplate() {
        targets_test::RegisterTargetComponents(rt);
        rt.Content().AddTemplate("Test T-72", ReadJson(STRIKEFEED_TEST_DATA_DIR "/vehicle-t72.json"),
                                 "vehicle-t72.json");
        rt.Content().AddScene("Range", Json::parse(R"({"scene": "Range", "objects": [
            {"name": "Kill Feed", "components": [{"type": "KillFeed", "feedElement": {"ref": "/Kill Feed/Line"}}],
             "children": [{"name": "Line", "active": false, "components": [
                 {"type": "Widget"}, {"type": "TextLabel"}, {"type": "KillFeedElement", "text": {"ref": "/Kill Feed/Line"}}]}]},
            {"name": "Drone Controller", "components": [{"type": "DroneController", "killFeed": {"ref": "/Kill Feed"}}]},
            {"name": "Target", "template": "Test T-72", "position": [0, 0, 20]}
        ]})"));
        std::vector<ContentError> errors;
        loaded = rt.LoadSceneNow("Range", &errors);
        // Each content error becomes a failure of its own with its text, and the constructor
        // carries on. The tests therefore have to check loaded and v before they use the vehicle.
        for (const ContentError& e : errors)
            ADD_FAILURE() << e.Text();
        // v stays null when the scene has no Target or Target has no Vehicle component.
        if (SceneObject* o = rt.GetScene().Find("Target")) v = o->Get<game::Vehicle>();
    }

    Runtime rt{RuntimeOptions{.headless = true}};
    PhysicsWorld& world = InstallPhysics(rt);
    bool loaded = false;
    game::Vehicle* v = nullptr;
};

TEST_F(VehicleTemplate, LoadsWiredAndReadyForHits) {
    ASSERT_TRUE(loaded) << "the vehicle template does not load";
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->startHealth, 120);
    EXPECT_EQ(v->gunner->GetInteger("StartIndex"), 1);
    EXPECT_NE(v->killFeed.Get(), nullptr) << "the vehicle took no kill feed from the roster";
    ASSERT_EQ(v->decalMaterial.size(), 3u);
    for (auto& d : v->decals)
        EXPECT_FALSE(d->ActiveSelf()) << "decals show although none is selected";
    ASSERT_EQ(v->wheelsLeft.size(), 1u);
    EXPECT_NE(v->wheelsLeft[0].Get(), nullptr) << "road-wheel shapes did not resolve";
}

TEST_F(VehicleTemplate, PenetratingAmmoHitTearsTheLoadedTankApart) {
    ASSERT_TRUE(loaded && v);
    rt.RunFrames(2);
    // Both pointers are taken before the hit, so the later checks follow the same two objects
    // whatever the hit does to the vehicle's own references.
    SceneObject* turret = v->cupola.Get();
    SceneObject* gunnerHatch = v->hatches2[0].Get();
    // 50 points off a start health of 120 would leave 70 by plain subtraction. The expected health
    // of 0 shows that a penetrating ammunition hit kills outright.
    v->ReceivedHit(50, "Ammo", true);
    EXPECT_TRUE(v->isDead);
    EXPECT_EQ(v->Health, 0);
    // The comparison covers order and count as well as wording: the ignition line comes first,
    // then the destruction line, with nothing after them.
    std::vector<std::string> texts;
    for (auto& line : v->killFeed->spawnedLines)
        texts.push_back(line->Get<game::KillFeedElement>()->text->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"AMMO IGNITED", "VEHICLE DESTROYED"}));
    // A null parent means that the part has become a root object, free to move apart from the
    // hull.
    EXPECT_EQ(turret->Parent(), nullptr) << "the turret stayed on the hull";
    EXPECT_EQ(gunnerHatch->Parent(), nullptr) << "the gunner's hatch stayed on the turret";
    EXPECT_TRUE(v->fires4[0]->ActiveSelf() && v->fires4[1]->ActiveSelf())
        << "the ammunition fire did not light";
    EXPECT_FALSE(v->arrow->ActiveSelf());
    auto* tracks = v->Object().Get<game::TankVehicle>();
    EXPECT_EQ(tracks->maxMotorTorque, 0) << "the wreck kept driving";
    // The parts get 0.3 s to move before their speeds are read. Free fall at 9.8 m/s² takes off
    // about 2.9 m/s in that time, so an upward speed above 3 needs a real push. The hatch is
    // judged on speed alone, as its direction is not fixed.
    rt.RunSeconds(0.3);
    EXPECT_GT(turret->Get<RigidBody>()->Velocity().y, 3) << "the turret was not thrown";
    EXPECT_GT(glm::length(gunnerHatch->Get<RigidBody>()->Velocity()), 1) << "the hatch was not blown off";
    EXPECT_EQ(v->Object().Find("Hull")->Tag(), game::tag::Vehicle) << "the hull lost its vehicle tag";
}

TEST_F(VehicleTemplate, EndGamePaysTheKillReward) {
    ASSERT_TRUE(loaded && v);
    // 200 is more than the start health of 120, so this hit is large enough to kill without the
    // penetrating flag. The check after EndGame is on the controller's total, so a reward paid
    // twice would fail as well.
    v->ReceivedHit(200, "Damage", false);
    v->EndGame();
    EXPECT_EQ(v->droneController->MoneyEarned, 1000);
}

}  // namespace
