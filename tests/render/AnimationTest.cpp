/*
 * Steps a headless runtime frame by frame and checks how an animation state table and keyframe
 * clips react. The fixture loads the table from JSON through the same field reader that scene data
 * uses; tests then set parameters or call Play, run frames and read back the state, the play time
 * or the object's transform. Parameter changes take effect when a frame runs, so each change is
 * followed by RunFrames before its result is checked. Frames last 1/50 s, which turns frame counts
 * into the times quoted in the tests.
 */
#include <gtest/gtest.h>

#include "RenderTestUtil.h"

#include "engine/core/Log.h"
#include "engine/render/AnimationState.h"
#include "engine/render/KeyframeAnimation.h"
#include "engine/scene/Runtime.h"

using namespace engine;
using engine::render::AnimationState;
using engine::render::KeyframeAnimation;

namespace {

// The soldier figure's table, as scene data writes it.
const char* kFigure = R"({
  "parameters": [{"name": "StartIndex", "type": "int"}, {"name": "X", "type": "float", "value": 0.5},
                 {"name": "LieDown", "type": "bool"}, {"name": "VehicleHit", "type": "bool"},
                 {"name": "Shot", "type": "trigger"}],
  "states": [{"name": "Idle"}, {"name": "Walk"}, {"name": "Run"}, {"name": "Lie", "loop": false},
             {"name": "Recoil", "length": 0.5, "loop": false}, {"name": "Death", "length": 2, "loop": false}],
  "transitions": [
    {"from": "*", "to": "Death", "conditions": [{"parameter": "VehicleHit", "op": "true"}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "StartIndex", "op": "==", "value": 1},
                                                  {"parameter": "X", "op": ">", "value": 0.25}]},
    {"from": "Walk", "to": "Run", "conditions": [{"parameter": "X", "op": ">=", "value": 1}]},
    {"from": "Run", "to": "Lie", "conditions": [{"parameter": "LieDown", "op": "true"}]},
    {"from": "Walk", "to": "Recoil", "conditions": [{"parameter": "Shot", "op": "true"}]},
    {"from": "Recoil", "to": "Walk", "exitTime": 1}
  ]
})";

// GoogleTest builds a new fixture for each test, so every test starts with an empty scene and its
// own runtime.
class Animation : public ::testing::Test {
protected:
    // Reads the table by reflection, so a wrong key or type in the JSON shows up in ctx.errors
    // instead of as a puzzling state later. A failed EXPECT does not stop the test; the component
    // is still returned.
    AnimationState* MakeFigure() {
        SceneObject* o = rt.GetScene().CreateObject("Soldier");
        auto* a = o->Add<AnimationState>();
        LoadContext ctx;
        ctx.file = "figure.json";
        TypeOf<AnimationState>().ReadFields(a, Json::parse(kFigure), ctx, "");
        EXPECT_TRUE(ctx.errors.empty()) << (ctx.errors.empty() ? "" : ctx.errors[0].Text());
        return a;
    }
    Runtime rt{rendertest::Headless()};
};

}  // namespace

TEST_F(Animation, ParametersDriveTheStateTableFromData) {
    AnimationState* a = MakeFigure();
    // One frame runs before any parameter is touched, which shows that Idle holds while StartIndex
    // is not yet 1.
    rt.RunFrames(1);
    EXPECT_EQ(a->CurrentState(), "Idle") << "the first state is the default";
    EXPECT_FLOAT_EQ(a->GetFloat("X"), 0.5f) << "parameters start at their data value";
    // X already is 0.5 from the data, above the 0.25 limit, so StartIndex is the only condition
    // still open for Walk.
    a->SetInteger("StartIndex", 1);
    rt.RunFrames(1);
    EXPECT_EQ(a->CurrentState(), "Walk") << "both conditions hold: int == 1 and float > 0.25";
    // Exactly 1 meets the ">=" condition, so the limit itself is covered.
    a->SetFloat("X", 1);
    rt.RunFrames(1);
    EXPECT_EQ(a->CurrentState(), "Run");
    a->SetBool("LieDown", true);
    rt.RunFrames(1);
    EXPECT_EQ(a->CurrentState(), "Lie") << "a startled soldier should lie down";
    // Lie has no outgoing transition of its own in the table, so only the "*" row can lead away
    // from it.
    a->SetBool("VehicleHit", true);
    rt.RunFrames(1);
    EXPECT_EQ(a->CurrentState(), "Death") << "the any-state death transition must fire from anywhere";
    rt.RunFrames(5);
    EXPECT_EQ(a->CurrentState(), "Death") << "an any-state transition must not restart its own target";
}

// Walk leaves for Recoil on a trigger, and Recoil leaves for Walk on exit time alone, with no
// condition. The way back is therefore governed by playing time.
TEST_F(Animation, TriggersAreUsedUpAndExitTimeWaitsForTheStateToPlay) {
    AnimationState* a = MakeFigure();
    a->SetInteger("StartIndex", 1);
    rt.RunFrames(1);
    ASSERT_EQ(a->CurrentState(), "Walk");
    a->SetTrigger("Shot");
    rt.RunFrames(1);
    EXPECT_EQ(a->CurrentState(), "Recoil");
    EXPECT_FALSE(a->GetBool("Shot")) << "a trigger fires one transition and is then cleared";
    rt.RunFrames(10);  // 0.2 s of a 0.5 s state
    EXPECT_EQ(a->CurrentState(), "Recoil");
    // 0.2 s of 0.5 s is 0.4. One frame is worth 0.04 here, so the tolerance allows for the state
    // being entered a frame earlier or later.
    EXPECT_NEAR(a->NormalizedTime(), 0.4f, 0.05f) << "the play state reports how far the state has played";
    // 30 frames make 0.6 s, past the 0.5 s length, so exit time 1 is reached. Shot is already
    // cleared, so Walk does not go straight back to Recoil.
    rt.RunFrames(20);
    EXPECT_EQ(a->CurrentState(), "Walk") << "the recoil returns to walking once it has played through";
    EXPECT_EQ(a->CurrentState(), "Walk");
}

TEST_F(Animation, NormalizedTimeCountsLoopsButHoldsAtTheEndOfOneShotStates) {
    AnimationState* a = MakeFigure();
    // 75 frames are 1.5 s, so the value must be 1.5 and not wrap to 0.5: the whole part counts
    // finished loops.
    rt.RunFrames(75);  // Idle loops, 1 s long
    EXPECT_NEAR(a->NormalizedTime(), 1.5f, 0.03f);
    a->Play("Death");
    // 150 frames are 3 s against a length of 2 s. Without the hold the result would be 1.5.
    rt.RunFrames(150);
    EXPECT_FLOAT_EQ(a->NormalizedTime(), 1) << "a one-shot state holds at its end";
    EXPECT_TRUE(a->IsInState("Death"));
}

TEST_F(Animation, UnknownNamesWarnAndChangeNothing) {
    AnimationState* a = MakeFigure();
    rt.RunFrames(1);
    // Captured after the setup and first frame, so the warnings can only come from the two calls
    // below.
    LogCapture log;
    a->SetBool("Crouch", true);
    EXPECT_FALSE(a->Play("Dance"));
    EXPECT_EQ(a->CurrentState(), "Idle");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Crouch")) << "a typo in a parameter name should be reported";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Dance"));
}

// Both components sit on one object, and the state machine finds the clip by the state's name.
// Closed has no clip, and the table has no transitions, so Play is what starts the movement.
TEST_F(Animation, EnteringAStatePlaysTheKeyframeClipOfTheSameName) {
    SceneObject* o = rt.GetScene().CreateObject("Door");
    auto* clips = o->Add<KeyframeAnimation>();
    clips->clips = {{"Open", {{0, {0, 0, 0}, {0, 0, 0}}, {1, {0, 0, 0}, {0, 90, 0}}}, false, false, true}};
    auto* a = o->Add<AnimationState>();
    a->states.resize(2);
    a->states[0].name = "Closed";
    a->states[1].name = "Open";
    a->Play("Open");
    // 25 frames are 0.5 s of a one-second turn from 0 to 90 degrees, hence 45.
    rt.RunFrames(25);
    EXPECT_NEAR(o->LocalEulerAngles().y, 45, 1)
        << "half-way through the clip the door should stand half open";
    // At 1.5 s in total the clip is over; the door must stay at 90 instead of springing back to
    // its first key.
    rt.RunFrames(50);
    EXPECT_NEAR(o->LocalEulerAngles().y, 90, 1e-3);
    EXPECT_FALSE(clips->IsPlaying()) << "a clip that does not loop ends at its last key";
}

TEST_F(Animation, KeyframeClipsInterpolateAndLoop) {
    SceneObject* o = rt.GetScene().CreateObject("Marker");
    auto* k = o->Add<KeyframeAnimation>();
    k->clips = {{"Bob", {{0, {0, 0, 0}, {}}, {1, {0, 2, 0}, {}}, {2, {0, 0, 0}, {}}}, true, true, false}};
    k->defaultClip = "Bob";
    // PlayClip is never called for Bob: naming it as the default and rewinding has to be enough to
    // play it.
    k->Rewind();
    rt.RunFrames(25);
    EXPECT_NEAR(o->LocalPosition().y, 1, 1e-3);
    // 125 frames are 2.5 s. The last key is at 2 s, so the clip is at 0.5 s again, between heights
    // 0 and 2.
    rt.RunFrames(100);  // 2.5 s: half-way up again in the second loop
    EXPECT_NEAR(o->LocalPosition().y, 1, 1e-3) << "a looping clip wraps around";
    EXPECT_TRUE(k->IsPlaying("Bob"));
    LogCapture log;
    EXPECT_FALSE(k->PlayClip("Spin"));
    EXPECT_TRUE(k->IsPlaying("Bob")) << "asking for a missing clip keeps the current one";
}
