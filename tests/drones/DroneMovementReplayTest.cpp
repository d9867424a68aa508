// The instant replay: recording the last poses of a flight and flying back through them.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/drones/DroneMovementReplay.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/Module.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace {

using namespace engine;
using game::DroneMovementReplay;
using game::TransformSnapshot;

// Flies its object straight ahead at a steady speed every physics step.
class Glide : public Component {
public:
    // At 10 m/s, poses taken 0.4 s apart lie 4 m apart, which is the spacing the recording test
    // expects.
    Vec3 velocity{0, 0, 10};
    void OnPhysicsStep() override { Object().Translate(velocity * Time().fixedDeltaTime, Space::World); }
    static void Describe(Describer<Glide>&) {}
};

class Replay : public ::testing::Test {
protected:
    Replay() {
        log::SetEchoLevel(LogLevel::Warning);
        InstallPhysics(runtime);
        RegisterPhysicsComponents(runtime.Types());
        runtime.ResetScene("Replay");
        drone = runtime.GetScene().CreateObject("Drone");
        replay = drone->Add<DroneMovementReplay>();
        // A frame of zero length starts the components without moving time on, so no recording
        // time has passed when a test begins.
        runtime.Frame(0);
    }
    // Two poses `metres` apart along z, with a quarter turn between them.
    void TwoPoses(float metres) {
        // Writes the history directly, oldest pose first, so a replay can be tested without flying
        // and recording beforehand.
        replay->movementHistory = {TransformSnapshot(Vec3(0, 5, 0), Identity()),
                                   TransformSnapshot(Vec3(0, 5, metres), AngleAxis(90, Up()))};
    }
    // Frames until the replay ends, at most `limit`.
    int FramesUntilDone(int limit = 600) {
        // Returns the number of frames run. The limit, ten seconds at 60 frames a second, keeps a
        // replay that never ends from hanging the test; in that case the limit itself is returned.
        int frames = 0;
        while (replay->isReplaying && frames < limit) {
            runtime.RunFrames(1);
            ++frames;
        }
        return frames;
    }

    Runtime runtime{RuntimeOptions{}};
    SceneObject* drone = nullptr;
    DroneMovementReplay* replay = nullptr;
};

TEST_F(Replay, ThreeSecondsOfFlightKeepTheLastFivePosesOldestFirst) {
    drone->Add<Glide>();
    runtime.RunSeconds(3.0);
    // Three seconds at one pose per 0.4 s yield more than five, so older poses must have been
    // dropped. The loop below indexes all five, hence the ASSERT.
    ASSERT_EQ(replay->movementHistory.size(), 5u) << "the trail should hold the last five poses";
    for (size_t i = 1; i < 5; ++i) {
        const float gap = replay->movementHistory[i].Position.z - replay->movementHistory[i - 1].Position.z;
        EXPECT_NEAR(gap, 4.0f, 0.25f) << "poses should lie 0.4 s (4 m at 10 m/s) apart, pair " << i;
    }
    // The drone has flown on since the newest pose, by at most one interval: 4 m, plus the same
    // 0.25 m tolerance as above.
    const float age = drone->Position().z - replay->movementHistory.back().Position.z;
    EXPECT_GE(age, -1e-3f);
    EXPECT_LE(age, 4.25f) << "the newest pose should be at most one interval old";
}

TEST_F(Replay, TwoPosesFiveMetresApartReplayInHalfASecond) {
    TwoPoses(5);
    // Far off the path, so the position check after StartReplay proves that the replay moved the
    // drone.
    drone->SetPosition(Vec3(30, 30, 30));
    replay->StartReplay();
    ASSERT_TRUE(replay->isReplaying);
    EXPECT_EQ(drone->Position(), Vec3(0, 5, 0)) << "the replay should start on the oldest pose";

    runtime.RunFrames(15);  // 0.25 s
    EXPECT_NEAR(drone->Position().z, 2.5f, 0.2f) << "half-way in time should be half-way along";
    // The share of the path is taken from the drone's actual position, so a small timing error
    // cannot upset the heading check.
    const float t = drone->Position().z / 5;
    EXPECT_NEAR(AngleBetween(drone->Rotation(), Nlerp(Identity(), AngleAxis(90, Up()), t)), 0.0f, 0.1f)
        << "the heading should blend along with the position";

    // The 15 frames already run belong to the same replay and count towards its length.
    const int frames = 15 + FramesUntilDone();
    const double seconds = frames / 60.0;
    EXPECT_GE(seconds, 0.5 - 1e-6) << "the replay ended early";
    // Allows two and a half frames over the ideal time, because the end can only fall on a whole
    // frame.
    EXPECT_LE(seconds, 0.5 + 2.5 / 60.0) << "5 m at 10 m/s should take 0.5 s, took " << seconds;
    EXPECT_EQ(drone->Position(), Vec3(0, 5, 5)) << "the replay should end exactly on the newest pose";
    EXPECT_TRUE(replay->movementHistory.empty()) << "a finished replay should start recording afresh";
}

TEST_F(Replay, TooFewPosesOrARunningReplayIgnoreTheRequest) {
    replay->movementHistory = {TransformSnapshot(Vec3(0, 5, 0), Identity())};
    drone->SetPosition(Vec3(1, 2, 3));
    replay->StartReplay();
    EXPECT_FALSE(replay->isReplaying) << "one pose is no path to replay";
    EXPECT_EQ(drone->Position(), Vec3(1, 2, 3));

    TwoPoses(5);
    replay->StartReplay();
    runtime.RunFrames(10);
    // After 10 frames the drone is about 1.7 m along, so a restart would show as a jump back to z
    // = 0.
    const Vec3 midway = drone->Position();
    replay->StartReplay();
    EXPECT_EQ(drone->Position(), midway) << "a second request should not restart the replay";
    FramesUntilDone();
    EXPECT_EQ(drone->Position(), Vec3(0, 5, 5));
}

TEST_F(Replay, PosesAtOnePlaceAreTakenAtOnceAndRecordingWaits) {
    // The first two poses share a position and differ only in heading, so the stretch between them
    // has no length and takes no time. The third lies 10 m on and keeps the replay running for a
    // second.
    replay->movementHistory = {TransformSnapshot(Vec3(0, 5, 0), Identity()),
                               TransformSnapshot(Vec3(0, 5, 0), AngleAxis(30, Up())),
                               TransformSnapshot(Vec3(0, 5, 10), AngleAxis(30, Up()))};
    replay->StartReplay();
    EXPECT_NEAR(AngleBetween(drone->Rotation(), AngleAxis(30, Up())), 0.0f, 0.01f)
        << "a pose at the same place should be reached in the same frame";
    // Half a second is half of the 10 m path, and longer than the 0.4 s recording interval, so a
    // pose recorded during the replay would already show in the history.
    runtime.RunFrames(30);
    ASSERT_TRUE(replay->isReplaying);
    EXPECT_TRUE(replay->movementHistory.size() == 3u) << "nothing should be recorded during a replay";
    FramesUntilDone();
    // Long enough for one 0.4 s interval but not for two, so exactly one pose is due.
    runtime.RunSeconds(0.5);
    EXPECT_EQ(replay->movementHistory.size(), 1u) << "recording should resume after the replay";
}

TEST_F(Replay, TheBodyRidesThePathAndIsLeftAtRest) {
    SceneObject* ground = runtime.GetScene().CreateObject("Ground");
    ground->Add<BoxShape>()->size = Vec3(100, 1, 100);
    // The ground lies far below the path at height 5, so nothing holds the drone up and gravity
    // would show at once.
    ground->SetPosition(Vec3(0, -50, 0));
    auto* body = drone->Add<RigidBody>();
    body->mass = 1;
    TwoPoses(5);
    replay->StartReplay();
    // A third of a second of free fall would drop the drone by about half a metre, far beyond the
    // millimetre allowed below.
    runtime.RunFrames(20);
    EXPECT_TRUE(body->isKinematic) << "gravity should not pull the drone off its replay path";
    EXPECT_NEAR(drone->Position().y, 5.0f, 1e-3f);
    FramesUntilDone();
    EXPECT_FALSE(body->isKinematic) << "the drone should fly again after the replay";
    // One physics step with the body free again. A speed kept from the replay would appear along
    // z, while gravity may add only a little downward speed.
    runtime.Frame(runtime.time.fixedDeltaTime);
    EXPECT_NEAR(body->Velocity().z, 0.0f, 1e-3f)
        << "the drone should leave the replay at rest, not shot forward";
    EXPECT_GT(body->Velocity().y, -0.5f);
}

TEST_F(Replay, SwitchingTheDroneOffMidReplayEndsIt) {
    TwoPoses(5);
    replay->StartReplay();
    runtime.RunFrames(5);
    drone->SetActive(false);
    // One frame passes while the drone is off, before it is switched on again.
    runtime.RunFrames(1);
    drone->SetActive(true);
    EXPECT_FALSE(replay->isReplaying) << "the replay could never be started again";
    // The history is filled again so that the second start depends only on whether the interrupted
    // replay has ended.
    TwoPoses(5);
    replay->StartReplay();
    EXPECT_TRUE(replay->isReplaying);
}

TEST_F(Replay, ANonPositiveSpeedRefusesToStart) {
    // NaN compares false with everything, so a test for speeds of 0 or less would not catch it; it
    // has to be refused as well.
    for (float speed : {0.0f, -3.0f, NAN}) {
        replay->replaySpeed = speed;
        // Two valid poses rule out a short history as the reason for the refusal, and the position
        // off the path shows that a refused start leaves the drone where it was.
        TwoPoses(5);
        drone->SetPosition(Vec3(1, 2, 3));
        replay->StartReplay();
        EXPECT_FALSE(replay->isReplaying) << "replay speed " << speed << " would hold the drone forever";
        EXPECT_EQ(drone->Position(), Vec3(1, 2, 3));
    }
}

}  // namespace
