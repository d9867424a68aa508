// A drone dropped nose-first onto a parked BTR-80's turret in "Training Range": the penetrating hit on its
// ammunition must destroy it and tell the player so, in order, on the kill feed.
#include "Scripts/drones/DroneScript.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/KillFeed.h"
#include "Scripts/targets/Vehicle.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/TextLabel.h"
#include "tests/acceptance/GameSession.h"

namespace acceptance {
namespace {

std::vector<std::string> FeedLines(game::KillFeed& feed, bool visibleOnly) {
    std::vector<std::string> out;
    for (auto& h : feed.spawnedLines)
        if (auto* line = h.Get(); line && (!visibleOnly || line->ActiveSelf()))
            if (auto* label = line->Get<engine::ui::TextLabel>()) out.push_back(label->text);
    return out;
}

TEST(TrainingRangeStrike, DiveOnTheTurretIgnitesTheAmmunition) {
    GameSession game(FreshDataDir(), std::string(STRIKEFEED_TEST_DATA_DIR) + "/dive-on-btr.json");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.Load("Training Range"));
    engine::SceneObject* btr = game.Scene().Find("/BTR-80");
    engine::SceneObject* drone = game.Scene().Find("/Drones/Drone 1");
    ASSERT_TRUE(btr && drone);
    auto* vehicle = btr->Get<game::Vehicle>();
    engine::SceneObject* turret = btr->Find("Turret");
    ASSERT_TRUE(vehicle && turret);

    // The run starts 8 m over the turret, nose already down.
    drone->SetPosition(turret->Position() + engine::Vec3(0, 8, 0));
    drone->SetRotation(engine::QuatFromEuler(engine::Vec3(90, 0, 0)));
    engine::Handle<engine::SceneObject> alive = drone->Self();
    engine::Runtime& rt = game.Runtime();
    while (alive && rt.time.time < 5)
        rt.Frame(1.0f / 60.0f);
    ASSERT_FALSE(alive) << "the drone never reached the BTR-80";

    EXPECT_TRUE(vehicle->isDead) << "a penetrating hit on the ammunition should destroy a BTR-80";
    auto* roster = game.Scene().FindComponent<game::DroneController>();
    ASSERT_TRUE(roster && roster->killFeed);
    game::KillFeed& feed = *roster->killFeed;
    EXPECT_EQ(FeedLines(feed, false), (std::vector<std::string>{"AMMO IGNITED", "VEHICLE DESTROYED"}));
    EXPECT_TRUE(FeedLines(feed, true).empty()) << "the lines should scroll in after the impact, not with it";
    rt.RunSeconds(1.1);
    EXPECT_EQ(FeedLines(feed, true), (std::vector<std::string>{"AMMO IGNITED", "VEHICLE DESTROYED"}));
    EXPECT_TRUE(game.Scene().Find("/Observation Drone")->ActiveSelf())
        << "the view should pass to the observation drone";
}

}  // namespace
}  // namespace acceptance
