// The fourteen shipped vehicle templates on flat ground: each type's hit points, its drive wired to real
// wheels, a hull that rests on its wheels without creeping, and a drive that gets it to a waypoint.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/VehicleTypes.h"
#include "Scripts/shared/Vocabulary.h"
#include "Scripts/targets/TankVehicle.h"
#include "Scripts/targets/TrackedVehicle.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehicleAI.h"
#include "Scripts/targets/VehicleComponents.h"
#include "Scripts/targets/WheeledVehicle.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Module.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/TrackBelt.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"
#include "tests/targets/TargetsRuntime.h"

namespace {

using namespace engine;

// The keys double as the names passed to Spawn and, through Types(), as the test parameters, so an
// entry added here adds a test run. The values are compared exactly with Vehicle::Health.
const std::map<std::string, float> kHitPoints = {
    {"HMMWV", 50},  {"GAZ Tigr", 50},     {"Murom-P", 50}, {"BTR-80", 80},    {"BTR-82", 80},
    {"VAB", 80},    {"Command Post", 80}, {"MT-LB", 90},   {"MT-LB 6MB", 90}, {"M113", 90},
    {"BMP-2", 100}, {"T-72", 100},        {"M1A1", 100},   {"TUTEL", 100},
};

class ShippedVehicle : public ::testing::TestWithParam<std::string> {
protected:
    // Component types are registered before the spawn, because the template is built out of them.
    // The box is 1 high and centred at y = -0.5, which puts its top face at y = 0, and the vehicle
    // starts 0.02 above that. The test checks vehicle for null before using it.
    ShippedVehicle() {
        targets_test::RegisterTargetComponents(rt);
        rt.ResetScene("Flat");
        SceneObject* g = rt.GetScene().CreateObject("Ground");
        g->SetLayer(game::layer::kGround);
        g->SetTag(std::string(game::tag::Ground));
        g->SetPosition({0, -0.5f, 0});
        g->Add<BoxShape>()->size = {400, 1, 400};
        vehicle = rt.GetScene().Spawn(GetParam(), {0, 0.02f, 0}, Identity());
    }

    // A frame lasts 0.02 s, so 50 frames make one simulated second; the "* 50" frame counts in the
    // test depend on this value. rt must stay declared above world, whose initialiser uses it.
    Runtime rt{RuntimeOptions{
        .headless = true, .contentDir = STRIKEFEED_TEST_CONTENT_DIR, .headlessFrameTime = 0.02f}};
    PhysicsWorld& world = InstallPhysics(rt);
    SceneObject* vehicle = nullptr;
};

TEST_P(ShippedVehicle, RestsOnItsWheelsAndDrivesToAWaypoint) {
    ASSERT_TRUE(vehicle) << "no template " << GetParam();
    auto* v = vehicle->Get<game::Vehicle>();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Health, kHitPoints.at(GetParam()));
    auto* ai = vehicle->Get<game::VehicleAI>();
    auto* tank = vehicle->Get<game::TankVehicle>();
    auto* body = vehicle->Get<RigidBody>();
    ASSERT_TRUE(body);
    // A type with neither drive passes only under these two names, and the return skips the wheel,
    // rest and driving checks for it.
    if (!ai && !tank) {
        EXPECT_TRUE(GetParam() == "Command Post" || GetParam() == "Murom-P") << "a mobile type with no drive";
        return;
    }
    if (ai) {
        ASSERT_FALSE(ai->wheelColliders.empty());
        for (auto& w : ai->wheelColliders)
            EXPECT_TRUE(w) << "an AI wheel did not resolve";
        auto* drive = vehicle->Get<game::WheeledVehicle>();
        // This is an ASSERT because the following lines dereference drive; a null pointer has to
        // end the test here.
        ASSERT_TRUE(drive && drive->isAI && drive->frontDriverW && drive->frontPassengerW &&
                    drive->frontDriverT);
        ASSERT_EQ(drive->rearDriverW.size(), drive->rearDriverT.size());
    } else {
        ASSERT_FALSE(tank->leftTrackWheels.empty());
        ASSERT_EQ(tank->leftTrackWheels.size(), tank->rightTrackWheels.size());
        for (auto* side : {&tank->leftTrackWheels, &tank->rightTrackWheels})
            for (auto& w : *side)
                EXPECT_TRUE(w) << "a track wheel did not resolve";
        // With a waypoint to the right rightTrackWheels get the larger torque, so they must be the
        // left-hand wheels, which push the hull round to the right.
        EXPECT_LT(tank->rightTrackWheels[0]->Object().LocalPosition().x, 0) << "the hull would turn away";
        auto* anim = vehicle->Get<game::TrackedVehicle>();
        ASSERT_TRUE(anim && anim->trackL && anim->trackR && anim->sproketL && anim->frontR);
        EXPECT_EQ(anim->wheelsL.size(), tank->leftTrackWheels.size());
        EXPECT_TRUE(tank->exhaustSmoke);
    }
    EXPECT_TRUE(vehicle->Find("Exhaust") && vehicle->Find("Exhaust")->Get<render::ParticleEmitter>());

    // Three simulated seconds let the hull settle before its height is read.
    rt.RunFrames(3 * 50);
    float y = vehicle->Position().y;
    // The spawn height was 0.02, so a reading above 0.03 means the vehicle has risen since it was
    // spawned. The upper limit of 0.3 catches one that is held too high.
    EXPECT_GT(y, 0.03f) << "the hull sits on the ground, not on its wheels";
    EXPECT_LT(y, 0.3f);
    Vec3 rest = vehicle->Position();
    rt.RunFrames(2 * 50);
    // The distance covers all three axes, so slow sinking counts as creep just as sliding does.
    EXPECT_LT(glm::length(vehicle->Position() - rest), 0.05f) << "the parked vehicle creeps";
    auto* anim = vehicle->Get<game::TrackedVehicle>();
    if (anim) {
        // The scroll sign depends on direction, hence the absolute value. By now the belt has had
        // five seconds in which to drift.
        EXPECT_LT(std::fabs(anim->trackL->scrollPosition), 0.05f) << "a parked belt scrolls";
    }

    SceneObject* goal = rt.GetScene().CreateObject("Goal");
    goal->SetPosition({12, 0.6f, 45});
    std::vector<Handle<SceneObject>> route{goal->Self()};
    // The route is handed over after the parked checks, so that those checks measure a vehicle
    // without this goal.
    if (ai) ai->waypoints = route;
    if (tank) tank->waypoints = route;
    float start = glm::length(goal->Position() - vehicle->Position());
    // The nearest approach is kept instead of the final position, since a vehicle may pass the
    // goal and roll on. The start is about 46.6 away (12 across, 45 ahead), so coming within 6 in
    // 15 s takes an average of roughly 2.7 units a second.
    float closest = start;
    for (int i = 0; i < 15 * 50; ++i) {
        rt.RunFrames(1);
        closest = std::min(closest, glm::length(goal->Position() - vehicle->Position()));
    }
    EXPECT_LT(closest, 6) << "the vehicle did not drive to its waypoint";
    // An up vector with y above 0.95 allows a lean of about 18 degrees.
    EXPECT_GT(vehicle->UpDir().y, 0.95f) << "the vehicle tipped over";
    if (anim) {
        EXPECT_GT(std::fabs(anim->trackL->scrollPosition), 5) << "the belt did not move with the hull";
    }
}

std::vector<std::string> Types() {
    std::vector<std::string> out;
    for (const auto& [name, hp] : kHitPoints)
        out.push_back(name);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Every, ShippedVehicle, ::testing::ValuesIn(Types()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique: "MT-LB 6MB" becomes "MT_LB_6MB".
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             std::string s;
                             for (char c : i.param)
                                 s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return s;
                         });

}  // namespace
