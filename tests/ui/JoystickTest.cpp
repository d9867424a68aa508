/*
 * Checks how touches, keys, controller events and scripted events become a joystick's horizontal
 * and vertical values, and how the handle follows them. The fixture builds sticks on one shared
 * canvas; tests inject events and run a frame before reading the result. The snapping test needs
 * no events, as it feeds SetInput directly. Touch values come from geometry: a stick 200 wide has
 * a radius of 100, so a finger 50 right of centre reads 0.5. Up is positive.
 */
#include "UiFixture.h"

using namespace uitest;

namespace {

class JoystickTest : public UiTest {
protected:
    // A 200x200 stick centred at (300, 300) with a handle.
    Joystick* MakeStick(const std::string& name, Vec2 centre) {
        // The canvas is made once and reused, so a second stick lands under the same "HUD" root.
        // The scripted event test relies on that name in its path.
        if (!canvas) canvas = MakeCanvas("HUD");
        // MakeWidget takes the lower left corner, so half the size is subtracted from the centre:
        // (300, 300) gives (200, 200).
        SceneObject* o = MakeWidget(name, canvas, centre - Vec2(100), Vec2(200));
        o->Add<Image>()->sprite = "Ring";
        SceneObject* h = MakeWidget("Handle", o, Vec2(0), Vec2(80));
        h->Add<Image>()->sprite = "Circle";
        Joystick* j = o->Add<Joystick>();
        j->handle = h->Self();
        return j;
    }
    // This only queues the event. The stick shows it after the next RunFrames.
    void Key(input::InputEventKind kind, const char* name) {
        input::InputEvent e;
        e.kind = kind;
        e.key = input::KeyFromName(name);
        in.Inject(e);
    }
    SceneObject* canvas = nullptr;
};

}  // namespace

// A snapped axis ends at -1, 0 or 1 and keeps the sign of its input; an axis with snapping off
// passes its raw value through. Each axis has its own flag, so (0.3, 0.9) with snapX alone gives 0
// across but still 0.9 up. A centred stick stays at zero with both flags on.
TEST(JoystickSnap, EachAxisSnapsByTheDirectionOfTheStick) {
    struct Case {
        Vec2 input;
        bool snapX, snapY;
        Vec2 expected;
    };
    std::vector<Case> cases = {
        {{0.3f, 0.9f}, true, false, {0, 0.9f}},  // 18 degrees off vertical: no sideways value
        {{0.5f, 0.5f}, true, true, {1, 1}},      // a diagonal snaps both ways
        {{0.9f, 0.3f}, false, true, {0.9f, 0}},  // nearly horizontal: no vertical value
        {{-0.2f, -0.6f}, true, true, {0, -1}},
        {{-0.6f, 0.4f}, true, true, {-1, 1}},  // 56 degrees from vertical: outside both bands
        {{0, 0}, true, true, {0, 0}},
        {{0.3f, 0.9f}, false, false, {0.3f, 0.9f}},
    };
    for (const Case& c : cases) {
        // A new runtime for each case keeps one input from carrying over into the next. The stick
        // has no widget or handle, since SetInput does not need them here.
        Runtime rt{RuntimeOptions{.headless = true}};
        Joystick* j = rt.GetScene().CreateObject("Stick")->Add<Joystick>();
        j->snapX = c.snapX;
        j->snapY = c.snapY;
        j->SetInput(c.input);
        EXPECT_FLOAT_EQ(j->Horizontal(), c.expected.x) << "input " << c.input.x << ", " << c.input.y;
        EXPECT_FLOAT_EQ(j->Vertical(), c.expected.y) << "input " << c.input.x << ", " << c.input.y;
    }
}

TEST_F(JoystickTest, FingerDragsTheHandleAndLettingGoCentresIt) {
    Joystick* j = MakeStick("Left Stick", Vec2(300, 300));
    rt.RunFrames(1);
    Inject(input::InputEventKind::TouchDown, 1, Vec2(350, 300));
    rt.RunFrames(1);
    EXPECT_NEAR(j->Horizontal(), 0.5f, 1e-5);
    EXPECT_NEAR(j->Vertical(), 0, 1e-5);
    // This point is 300 above the centre, three times the radius, so the value must be held at 1.
    Inject(input::InputEventKind::TouchMove, 1, Vec2(300, 600));
    rt.RunFrames(1);
    EXPECT_NEAR(j->Vertical(), 1, 1e-5) << "a drag past the rim must read full, not more";
    EXPECT_NEAR(j->Horizontal(), 0, 1e-5);
    rt.RunFrames(1);
    // Full deflection puts the handle one radius, 100 units, from the centre. It is read a frame
    // later than the stick's value.
    EXPECT_NEAR(j->handle->Get<Widget>()->position.y, 100, 1e-3) << "the handle did not follow the finger";
    Inject(input::InputEventKind::TouchUp, 1);
    rt.RunFrames(2);
    EXPECT_EQ(j->RawInput(), Vec2(0)) << "the stick stayed deflected after the finger lifted";
    EXPECT_EQ(j->handle->Get<Widget>()->position, Vec2(0));
}

TEST_F(JoystickTest, TwoFingersDriveTwoSticksAtOnce) {
    Joystick* left = MakeStick("Left Stick", Vec2(300, 300));
    Joystick* right = MakeStick("Right Stick", Vec2(1600, 300));
    rt.RunFrames(1);
    // Finger 1 lands 90 above the left stick's centre and reads 0.9. Finger 2 lands 40 left of the
    // right stick's centre and then moves to 80 left, which reads -0.8.
    Inject(input::InputEventKind::TouchDown, 1, Vec2(300, 390));
    Inject(input::InputEventKind::TouchDown, 2, Vec2(1560, 300));
    rt.RunFrames(1);
    // Only finger 2 moves, so the left stick must hold its 0.9 without a fresh event for finger 1.
    Inject(input::InputEventKind::TouchMove, 2, Vec2(1520, 300));
    rt.RunFrames(1);
    EXPECT_NEAR(left->Vertical(), 0.9f, 1e-5);
    EXPECT_NEAR(right->Horizontal(), -0.8f, 1e-5) << "the second finger was given to the first stick";
    EXPECT_NEAR(left->Horizontal(), 0, 1e-5);
}

TEST_F(JoystickTest, ResetCentresTheHandleUntilTheFingerMovesAgain) {
    Joystick* j = MakeStick("Left Stick", Vec2(300, 300));
    rt.RunFrames(1);
    // 80 across and 80 up is about 113 from the centre, beyond the rim, so each axis may read less
    // than 0.8. The check asks only for more than 0.5.
    Inject(input::InputEventKind::TouchDown, 1, Vec2(380, 380));
    rt.RunFrames(1);
    ASSERT_GT(j->Horizontal(), 0.5f);
    // The values must be zero at once, without waiting for a frame. The finger is still down, and
    // the handle has to stay centred until that same touch moves; no second TouchDown is needed.
    j->ResetJoystick();
    EXPECT_EQ(j->Horizontal(), 0.0f);
    EXPECT_EQ(j->Vertical(), 0.0f);
    rt.RunFrames(2);
    EXPECT_EQ(j->handle->Get<Widget>()->position, Vec2(0)) << "the reset left the handle where it was";
    Inject(input::InputEventKind::TouchMove, 1, Vec2(300, 250));
    rt.RunFrames(1);
    EXPECT_NEAR(j->Vertical(), -0.5f, 1e-5);
}

TEST_F(JoystickTest, KeysDriveTheStickOnDesktop) {
    Joystick* j = MakeStick("Left Stick", Vec2(300, 300));
    Joystick* other = MakeStick("Right Stick", Vec2(1600, 300));
    // These lists replace the default keys, so W and the right arrow leave this stick alone and J
    // alone pushes it left.
    other->upKeys = {"I"};
    other->downKeys = {"K"};
    other->leftKeys = {"J"};
    other->rightKeys = {"L"};
    Key(input::InputEventKind::KeyDown, "W");
    Key(input::InputEventKind::KeyDown, "Right");
    Key(input::InputEventKind::KeyDown, "J");
    rt.RunFrames(1);
    // Two keys give a full 1 on both axes; the diagonal is not shortened to unit length.
    EXPECT_EQ(Vec2(j->Horizontal(), j->Vertical()), Vec2(1, 1)) << "W and the right arrow together";
    EXPECT_EQ(Vec2(other->Horizontal(), other->Vertical()), Vec2(-1, 0)) << "a stick with its own keys";
    Key(input::InputEventKind::KeyUp, "W");
    Key(input::InputEventKind::KeyUp, "Right");
    rt.RunFrames(1);
    EXPECT_EQ(Vec2(j->Horizontal(), j->Vertical()), Vec2(0, 0)) << "the stick stayed pushed after the keys";
}

TEST_F(JoystickTest, ControllerAndTimelineDriveTheStick) {
    Joystick* j = MakeStick("Left Stick", Vec2(300, 300));
    // The stick listens to the controller stick with this number, which must match s.stick below.
    j->controllerStick = 1;
    input::InputEvent s;
    s.kind = input::InputEventKind::ControllerStick;
    s.stick = 1;
    s.value = Vec2(-0.5f, 0.25f);
    in.Inject(s);
    rt.RunFrames(1);
    EXPECT_NEAR(j->Horizontal(), -0.5f, 1e-5);
    EXPECT_NEAR(j->Vertical(), 0.25f, 1e-5);
    // A scripted event picks its stick by scene path, not by number. Its value must replace the
    // controller's (-0.5, 0.25), although the controller has sent no release.
    input::InputEvent scripted;
    scripted.kind = input::InputEventKind::ScriptedJoystick;
    scripted.text = "/HUD/Left Stick";
    scripted.value = Vec2(0, -1);
    in.Inject(scripted);
    rt.RunFrames(1);
    EXPECT_EQ(Vec2(j->Horizontal(), j->Vertical()), Vec2(0, -1)) << "the scripted stick value was ignored";
}
