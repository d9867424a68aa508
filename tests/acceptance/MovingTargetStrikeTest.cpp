// A drone dropped onto the engine deck of the BTR-80 that drives round the "Training Range" loop road:
// the hit must stop the carrier within a few seconds, and the observation drone's marker must ride with
// it until it stands.
#include <string>
#include <vector>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/targets/Vehicle.h"
#include "Scripts/targets/VehicleAI.h"
#include "Scripts/targets/VehiclePart.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Shape.h"
#include "engine/ui/TextLabel.h"
#include "tests/acceptance/GameSession.h"

namespace acceptance {
namespace {

TEST(MovingTargetStrike, AnEngineHitStopsADrivingCarrierAndTheMarkerRidesWithIt) {
    GameSession game(FreshDataDir(), std::string(STRIKEFEED_TEST_DATA_DIR) + "/dive-on-btr.json");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.Load("Training Range"));
    engine::Runtime& rt = game.Runtime();
    engine::SceneObject* btr = game.Scene().Find("/Loop BTR-80");
    engine::SceneObject* drone = game.Scene().Find("/Drones/Drone 1");
    ASSERT_TRUE(btr && drone);
    auto* vehicle = btr->Get<game::Vehicle>();
    auto* body = btr->Get<engine::RigidBody>();
    ASSERT_TRUE(vehicle && body);
    engine::SceneObject* engineDeck = nullptr;
    for (auto* part : btr->FindAllInChildren<game::VehiclePart>())
        if (part->part == "Engine") engineDeck = &part->Object();
    ASSERT_TRUE(engineDeck) << "the BTR-80 has no engine zone";

    // Let it get going round the loop, then drop the drone where the engine deck will be.
    rt.RunSeconds(12);
    ASSERT_GT(glm::length(body->Velocity()), 2) << "the loop BTR-80 is not driving";
    engine::Shape* deckShape = engineDeck->Get<engine::Shape>();
    engine::Vec3 deck = deckShape ? engineDeck->LocalToWorld(deckShape->center) : engineDeck->Position();
    constexpr float kFall = 0.85f;  // seconds from 4 m up, nose down at the idle-cancelling throttle
    drone->SetPosition(deck + body->Velocity() * kFall + engine::Vec3(0, 4, 0));
    drone->SetRotation(engine::QuatFromEuler(engine::Vec3(90, 0, 0)));
    engine::Handle<engine::SceneObject> alive = drone->Self();
    double until = rt.time.time + 4;
    while (alive && rt.time.time < until)
        rt.Frame(1.0f / 60.0f);
    ASSERT_FALSE(alive) << "the drone never reached the BTR-80";
    ASSERT_TRUE(vehicle->isDead) << "the hit did not destroy the BTR-80";
    EXPECT_FALSE(btr->Get<game::VehicleAI>()->Enabled()) << "the hit left the driver on";
    auto* roster = game.Scene().FindComponent<game::DroneController>();
    ASSERT_TRUE(roster && roster->killFeed);
    std::vector<std::string> lines;
    for (auto& h : roster->killFeed->spawnedLines)
        if (auto* line = h.Get())
            if (auto* label = line->Get<engine::ui::TextLabel>()) lines.push_back(label->text);
    EXPECT_EQ(lines, (std::vector<std::string>{"ENGINE DESTROYED"})) << "the drone did not hit the engine";

    auto* recon = game.Scene().Find("/Observation Drone")->Get<game::ReconScript>();
    ASSERT_TRUE(recon && recon->explosionPosition);
    engine::SceneObject* marker = recon->explosionPosition.Get();
    EXPECT_EQ(marker->Parent(), btr) << "the marker does not ride with the vehicle it hit";
    engine::Vec3 offset = btr->WorldToLocal(marker->Position());
    double stopped = -1;
    for (int frame = 0; frame < 5 * 60; ++frame) {
        rt.Frame(1.0f / 60.0f);
        EXPECT_LT(glm::length(btr->WorldToLocal(marker->Position()) - offset), 1e-3f);
        if (stopped < 0 && glm::length(body->Velocity()) < 0.1f) stopped = frame / 60.0;
    }
    EXPECT_GE(stopped, 0) << "the hit BTR-80 was still rolling 5 s later";
    EXPECT_LT(stopped, 4);
    engine::Vec3 at = btr->Position();
    rt.RunSeconds(3);
    EXPECT_LT(glm::length(btr->Position() - at), 0.2f) << "the wreck crept on";
}

}  // namespace
}  // namespace acceptance
