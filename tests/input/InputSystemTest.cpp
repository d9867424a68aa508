/*
 * Feeds made-up input events to an input system on a headless runtime and checks what game code
 * would read back: keys, axes, mouse, touches, screen size, cursor and quit. Injected events are
 * read after a frame has run, so the tests go inject, frame, query. Presses, releases and mouse
 * movement belong to a single frame, which makes the number of frames between two checks part of
 * what is tested.
 */
#include <gtest/gtest.h>

#include "engine/input/KeyNames.h"
#include "engine/input/Module.h"

using namespace engine;
using namespace engine::input;

namespace {

class Input : public ::testing::Test {
protected:
    // KeyFromName gives 0 for a name it does not know, so a misspelt name here builds an event for
    // key 0 instead of failing.
    InputEvent Key(InputEventKind kind, const char* name) {
        InputEvent e;
        e.kind = kind;
        e.key = KeyFromName(name);
        return e;
    }
    // The id ties a finger's down, move and up together. Lifts leave `at` at its default, as the
    // tests check only the phase afterwards.
    InputEvent Finger(InputEventKind kind, long long id, Vec2 at = Vec2(0)) {
        InputEvent e;
        e.kind = kind;
        e.id = id;
        e.position = at;
        return e;
    }
    void Frame() { rt.RunFrames(1); }

    // Must stay declared above `in`, which is initialised from it. GoogleTest builds a new fixture
    // for each test, so no held key or finger carries over.
    Runtime rt{RuntimeOptions{.headless = true}};
    InputSystem& in = InstallInput(rt);
};

}  // namespace

TEST_F(Input, KeyEdgesLastExactlyOneFrame) {
    in.Inject(Key(InputEventKind::KeyDown, "W"));
    Frame();
    EXPECT_TRUE(in.KeyPressed("W"));
    EXPECT_TRUE(in.KeyHeld("w")) << "key names are matched without regard to case";
    // Nothing is injected before this frame: the press edge has to lapse by itself while the held
    // state stays.
    Frame();
    EXPECT_FALSE(in.KeyPressed("W")) << "a held key kept reporting a fresh press";
    EXPECT_TRUE(in.KeyHeld("W"));
    in.Inject(Key(InputEventKind::KeyUp, "W"));
    Frame();
    EXPECT_TRUE(in.KeyReleased("W"));
    EXPECT_FALSE(in.KeyHeld("W"));
    Frame();
    EXPECT_FALSE(in.KeyReleased("W"));
}

TEST_F(Input, KeyDownAndUpInOneFrameStillCountsAsAPress) {
    in.Inject(Key(InputEventKind::KeyDown, "R"));
    in.Inject(Key(InputEventKind::KeyUp, "R"));
    Frame();
    EXPECT_TRUE(in.KeyPressed("R")) << "a quick tap of R (fire) was lost";
    EXPECT_TRUE(in.KeyReleased("R"));
    // Code that polls only KeyHeld would miss such a tap; the two edges are its only trace.
    EXPECT_FALSE(in.KeyHeld("R"));
}

TEST_F(Input, UnknownKeyNamesReadAsNeverPressed) {
    EXPECT_EQ(KeyFromName("NoSuchKey"), 0);
    EXPECT_FALSE(in.KeyHeld("NoSuchKey"));
    EXPECT_NE(KeyFromName("Left Shift"), 0);
    EXPECT_EQ(KeyFromName("LeftShift"), KeyFromName("Left Shift"));
}

TEST_F(Input, AxesFromKeysAndController) {
    struct Case {
        std::vector<const char*> keys;
        Vec2 stick;
        float horizontal, vertical;
    };
    // Keys count as full deflection and are not summed with the stick: D with a stick at -0.4
    // gives 1, not 0.6. Past the dead zone the stick value comes through unscaled, 0.5 staying
    // 0.5.
    std::vector<Case> cases = {
        {{"D"}, Vec2(0), 1, 0},
        {{"A", "Left"}, Vec2(0), -1, 0},  // two keys for one direction do not add up past -1
        {{"W", "S"}, Vec2(0), 0, 0},
        {{"Up"}, Vec2(0), 0, 1},
        {{}, Vec2(0.5f, -0.75f), 0.5f, -0.75f},
        {{}, Vec2(0.1f, 0.05f), 0, 0},  // inside the controller dead zone
        {{"D"}, Vec2(-0.4f, 0), 1, 0},  // the stronger input wins
    };
    for (const Case& c : cases) {
        // The keys are never released, so a shared runtime would carry the held keys of one row
        // into the next.
        Runtime local{RuntimeOptions{.headless = true}};
        InputSystem& li = InstallInput(local);
        for (const char* k : c.keys)
            li.Inject(Key(InputEventKind::KeyDown, k));
        InputEvent s;
        s.kind = InputEventKind::ControllerStick;
        s.stick = 0;
        s.value = c.stick;
        li.Inject(s);
        local.RunFrames(1);
        EXPECT_FLOAT_EQ(li.Axis("Horizontal"), c.horizontal)
            << "keys " << c.keys.size() << " stick " << c.stick.x;
        EXPECT_FLOAT_EQ(li.Axis("Vertical"), c.vertical)
            << "keys " << c.keys.size() << " stick " << c.stick.y;
    }
}

TEST_F(Input, MouseAxesFollowMovementThisFrameOnly) {
    InputEvent m;
    m.kind = InputEventKind::MouseMove;
    m.hasPosition = true;
    m.position = Vec2(100, 50);
    in.Inject(m);
    Frame();
    // Movement is measured from the previous position: 130 - 100 = 30 gives 3.0 and 40 - 50 = -10
    // gives -1.0, a tenth of the distance with its sign kept.
    m.position = Vec2(130, 40);
    in.Inject(m);
    Frame();
    EXPECT_FLOAT_EQ(in.Axis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(in.Axis("Mouse Y"), -1.0f);
    Frame();
    EXPECT_FLOAT_EQ(in.Axis("Mouse X"), 0.0f) << "the view kept turning after the mouse stopped";
    EXPECT_EQ(in.MousePosition(), Vec2(130, 40));
}

TEST_F(Input, TouchPhasesOverAFingersLife) {
    in.Inject(Finger(InputEventKind::TouchDown, 7, Vec2(100, 100)));
    Frame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    in.Inject(Finger(InputEventKind::TouchMove, 7, Vec2(110, 95)));
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).delta, Vec2(10, -5));
    in.Inject(Finger(InputEventKind::TouchUp, 7));
    Frame();
    // The lifted finger is still listed for one frame, so that Ended can be read before it goes.
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(in.TouchCount(), 0) << "a lifted finger stayed on the screen";
}

TEST_F(Input, AQuickTapIsSeenBeganThenEnded) {
    in.Inject(Finger(InputEventKind::TouchDown, 1, Vec2(5, 5)));
    in.Inject(Finger(InputEventKind::TouchUp, 1));
    Frame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began) << "a tap shorter than a frame was never seen";
    // No new event is needed: the lift that arrived with the touch is held over to this frame.
    // Keys differ, showing both edges at once.
    Frame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(Input, LeftMouseButtonActsAsAFingerOnDesktop) {
    InputEvent m;
    m.kind = InputEventKind::MouseMove;
    m.hasPosition = true;
    m.position = Vec2(300, 200);
    in.Inject(m);
    InputEvent down;
    down.kind = InputEventKind::MouseButtonDown;
    down.button = 0;
    // The button event carries no position; the finger appears where the mouse move injected
    // before it left the pointer.
    in.Inject(down);
    Frame();
    EXPECT_TRUE(in.MousePressed(0));
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).id, kMouseTouchId);
    EXPECT_EQ(in.GetTouch(0).position, Vec2(300, 200));
    m.position = Vec2(320, 200);
    in.Inject(m);
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    InputEvent right;
    right.kind = InputEventKind::MouseButtonDown;
    right.button = 1;
    in.Inject(right);
    Frame();
    // The left button is still down, so the one touch counted is its own.
    EXPECT_EQ(in.TouchCount(), 1) << "the right button must not add a finger";
}

TEST_F(Input, ScreenSizeCursorAndQuit) {
    EXPECT_EQ(in.ScreenSize(), Vec2(1920, 1080)) << "headless runs use a 1080p screen";
    InputEvent s;
    s.kind = InputEventKind::ScreenSize;
    s.value = Vec2(1280, 720);
    in.Inject(s);
    Frame();
    EXPECT_EQ(in.ScreenSize(), Vec2(1280, 720));
    // Cursor state is set by direct calls and reads back without a frame, unlike the injected size
    // and quit events.
    in.SetCursorLocked(true);
    in.SetCursorVisible(false);
    EXPECT_TRUE(in.CursorLocked());
    EXPECT_FALSE(in.CursorVisible());
    InputEvent q;
    q.kind = InputEventKind::Quit;
    in.Inject(q);
    Frame();
    EXPECT_TRUE(rt.QuitRequested());
}
