// A scripted flight in "Training Range": take-off, climb, a right turn and a long climb to the ceiling,
// flown through the desktop keys exactly as a player would.
#include <algorithm>

#include "Scripts/drones/DroneScript.h"
#include "Scripts/shared/Angles.h"
#include "tests/acceptance/GameSession.h"

namespace acceptance {
namespace {

TEST(TrainingRangeFlight, ClimbsTurnsRightAndStaysUnderTheCeiling) {
    GameSession game(FreshDataDir(), std::string(STRIKEFEED_TEST_DATA_DIR) + "/climb-and-turn.json");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.Load("Training Range"));
    engine::SceneObject* drone = game.Scene().Find("/Drones/Drone 1");
    ASSERT_TRUE(drone && drone->Get<game::DroneScript>()) << "Training Range has no drone ready to fly";

    engine::Runtime& rt = game.Runtime();
    const float startHeight = drone->Position().y;
    float heightAtTurn = 0, yawBefore = 0, yawAfter = 0, highest = startHeight;
    bool detonated = false;
    while (rt.time.time < 24) {
        rt.Frame(1.0f / 60.0f);
        engine::SceneObject* d = game.Scene().Find("/Drones/Drone 1");
        if (!d) {
            detonated = true;
            break;
        }
        float t = rt.time.time;
        float h = d->Position().y;
        highest = std::max(highest, h);
        if (t < 2.99f) {
            heightAtTurn = h;
            yawBefore = game::NormalizeAngle(d->LocalEulerAngles().y);
        }
        if (t < 4.5f) yawAfter = game::NormalizeAngle(d->LocalEulerAngles().y);
    }
    ASSERT_FALSE(detonated) << "the drone blew up during a plain climb";
    EXPECT_GT(heightAtTurn, startHeight + 8) << "full throttle should have climbed well before the turn";
    EXPECT_GT(game::NormalizeAngle(yawAfter - yawBefore), 20) << "holding D (positive yaw) should turn right";
    // Above 75 m the motors give nothing, so the climb tops out just over the ceiling on its own momentum.
    EXPECT_GT(highest, 70) << "sixteen seconds of full throttle should reach the ceiling";
    EXPECT_LT(highest, 79) << "the drone climbed far past the 75 m ceiling";
}

}  // namespace
}  // namespace acceptance
