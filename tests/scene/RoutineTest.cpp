/*
 * Checks the coroutines and delayed calls that a component can start: when they resume, and what
 * stops them. Ticker's routines store the frame number at which they resume, so tests can compare
 * exact frames. With 0.02 s frames, a wait of 1 s spans 50 of them. Routines and delayed calls
 * have different lifetimes: deactivating the object ends the former but leaves the latter pending,
 * and destroying it ends both.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using namespace engine;

namespace {

class Ticker : public Component {
public:
    std::vector<uint64_t> ticks;
    std::vector<uint64_t> steps;
    bool flag = false;
    bool sawFlag = false;
    int calls = 0;
    // Never returns by itself, so it runs until it is stopped or its object is deactivated or
    // destroyed.
    Routine Repeat() {
        while (true) {
            co_await Seconds(1.0);
            ticks.push_back(Time().frameCount);
        }
    }
    Routine PerStep() {
        for (int i = 0; i < 3; ++i) {
            co_await NextPhysicsStep();
            steps.push_back(Time().frameCount);
        }
    }
    Routine WaitFlag() {
        co_await Until([this] { return flag; });
        sawFlag = true;
    }
    void Count() { ++calls; }
    // CallLater and CallRepeating look methods up by name, so Count has to be described here to be
    // callable.
    static void Describe(Describer<Ticker>& d) { d.Method("Count", &Ticker::Count); }
};

class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        rt.Types().Register<Ticker>("Ticker");
        obj = rt.GetScene().CreateObject("t");
        t = obj->Add<Ticker>();
    }
    // 50 frames a second: one physics step per frame.
    Runtime rt{RuntimeOptions{.headless = true, .headlessFrameTime = 0.02f}};
    SceneObject* obj = nullptr;
    Ticker* t = nullptr;
};

}  // namespace

TEST_F(Routines, OneSecondRepeatTicksOnTheRightFrames) {
    t->StartRoutine(t->Repeat());
    rt.RunFrames(160);
    // Frame 160 lies between the third tick at 150 and a fourth at 200.
    EXPECT_EQ(t->ticks, (std::vector<uint64_t>{50, 100, 150})) << "a 1 s timer drifted off its frames";
}

TEST_F(Routines, TimedWaitsFollowTheTimeScale) {
    t->StartRoutine(t->Repeat());
    rt.time.timeScale = 0;
    rt.RunFrames(100);
    EXPECT_TRUE(t->ticks.empty()) << "a paused game still ran its timers";
    rt.time.timeScale = 1;
    // The 100 paused frames added no game time, so the whole second still has to pass.
    rt.RunFrames(50);
    EXPECT_EQ(t->ticks.size(), 1u);
}

TEST_F(Routines, PhysicsStepWaitsResumeAfterEachStep) {
    t->StartRoutine(t->PerStep());
    rt.RunFrames(5);
    EXPECT_EQ(t->steps, (std::vector<uint64_t>{1, 2, 3}));
}

TEST_F(Routines, ConditionWaitsAreTestedOncePerFrame) {
    t->StartRoutine(t->WaitFlag());
    rt.RunFrames(3);
    EXPECT_FALSE(t->sawFlag);
    t->flag = true;
    rt.RunFrames(1);
    EXPECT_TRUE(t->sawFlag);
}

TEST_F(Routines, DisablingKeepsRoutinesDeactivatingStopsThem) {
    t->StartRoutine(t->Repeat());
    t->SetEnabled(false);
    rt.RunFrames(50);
    EXPECT_EQ(t->ticks.size(), 1u) << "disabling a component must not stop its routines";
    // Switched off and on with no frame in between: the routine is ended by the deactivation
    // itself, and activation does not bring it back.
    obj->SetActive(false);
    obj->SetActive(true);
    rt.RunFrames(100);
    EXPECT_EQ(t->ticks.size(), 1u) << "deactivating the object must end its routines";
    EXPECT_EQ(rt.ActiveRoutineCount(), 0u);
}

TEST_F(Routines, DestroyingTheOwnerEndsRoutines) {
    t->StartRoutine(t->Repeat());
    rt.GetScene().Destroy(obj);
    rt.RunFrames(100);
    EXPECT_EQ(rt.ActiveRoutineCount(), 0u);
}

TEST_F(Routines, StopRoutineByIdLeavesOthers) {
    RoutineId a = t->StartRoutine(t->Repeat());
    t->StartRoutine(t->PerStep());
    t->StopRoutine(a);
    // 60 frames go past frame 50, where the stopped Repeat would have ticked.
    rt.RunFrames(60);
    EXPECT_TRUE(t->ticks.empty());
    EXPECT_EQ(t->steps.size(), 3u);
}

TEST_F(Routines, DelayedCallsByNameOnceAndRepeating) {
    t->CallLater("Count", 0.2);
    rt.RunFrames(9);
    EXPECT_EQ(t->calls, 0);
    rt.RunFrames(1);
    EXPECT_EQ(t->calls, 1) << "a 0.2 s delayed call fires on frame 10 at 50 fps";
    t->CallRepeating("Count", 0.1, 0.5);
    rt.RunFrames(60);
    EXPECT_EQ(t->calls, 1 + 3);  // at 0.1, 0.6, 1.1 s
    EXPECT_TRUE(t->IsCallPending("Count"));
    t->CancelCalls("Count");
    rt.RunFrames(100);
    EXPECT_EQ(t->calls, 4);
    EXPECT_FALSE(t->IsCallPending());
}

TEST_F(Routines, DelayedCallsSurviveDeactivationButNotDestruction) {
    t->CallLater("Count", 0.1);
    obj->SetActive(false);
    rt.RunFrames(10);
    EXPECT_EQ(t->calls, 1);
    // Due after 5 frames, while the object goes at the end of the first, so the call is still
    // pending when its owner is destroyed.
    t->CallLater("Count", 0.1);
    auto keep = t->shared_from_this();  // read the count after the scene has let go of it
    rt.GetScene().Destroy(obj);
    rt.RunFrames(10);
    EXPECT_EQ(t->calls, 1);
}

TEST_F(Routines, UnknownMethodIsReportedNotCalled) {
    // Capturing starts before CallLater, so the warning is caught whether it comes from the call
    // itself or from the frames after it.
    LogCapture cap;
    t->CallLater("NoSuchMethod", 0.1);
    rt.RunFrames(10);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "NoSuchMethod"));
}
