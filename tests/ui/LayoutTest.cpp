/*
 * Checks where widgets end up, in pixels with y running up and the origin at the bottom left, for
 * screen canvases, canvases in the world and stacked rows. Most tests build a small scene through
 * the fixture, run a layout pass and compare rectangles or on-screen flags with numbers worked out
 * by hand. Layout results are a snapshot, so a test that moves, hides or resizes something runs
 * the pass again before it looks. The world canvas test runs a whole frame instead, because it
 * reads draw lists.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "UiFixture.h"

using namespace uitest;

namespace {

// Compares component by component, so a failure names the one that is off. The 0.01 pixel slack
// absorbs float rounding from the scale factor. Since (x, y) is the bottom left corner, a wrong
// height alone shows up as component 3.
void ExpectRect(Vec4 got, Vec4 want, const std::string& what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 0.01f) << what << ": component " << i << " of (x, y, w, h) is off; the "
                                            << "widget would sit in the wrong place on this screen";
}

}  // namespace

TEST_F(UiTest, AnchoredLayoutFollowsTheScreen) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* corner = rt.GetScene().CreateObject("Pause", canvas);
    // The expected rectangle has the widget's own top right corner 20 units in from the screen's.
    // On 960x540, where k is 0.5, that puts the left edge at 960 - 110 = 850 and the bottom at 540
    // - 60 = 480, with a size of 100x50.
    corner->Add<Widget>()->Place(Vec2(1, 1), Vec2(-20, -20), Vec2(200, 100));
    SceneObject* panel = rt.GetScene().CreateObject("Panel", canvas);
    panel->Add<Widget>()->Stretch(10, 10, 10, 10);
    SceneObject* inner = rt.GetScene().CreateObject("Title", panel);
    Widget* innerW = inner->Add<Widget>();
    // Anchors spread across the parent's full width make size.x an amount added to that width,
    // while equal y anchors make size.y a plain height. At 1920x1080 the panel is 1900 wide, so
    // the title is 1860 wide and starts at 10 + 20 = 30. Its top meets the panel's at 1070, so its
    // bottom is 990.
    innerW->anchorMin = Vec2(0, 1);
    innerW->anchorMax = Vec2(1, 1);
    innerW->pivot = Vec2(0.5f, 1);
    innerW->size = Vec2(-40, 80);  // the panel's width less 20 each side, 80 high, at the top
    struct Screen {
        float w, h;
    };
    // The scale factors are 1, 0.5, about 1.155 and 1. The portrait screen comes back to 1 because
    // its narrower width and greater height cancel out, so there only the anchors move things.
    for (Screen s : {Screen{1920, 1080}, Screen{960, 540}, Screen{2560, 1080}, Screen{1080, 1920}}) {
        in.SetScreenSize(Vec2(s.w, s.h));
        ui.Layout();
        // Half way (in log space) between following the width and following the height.
        float k = std::sqrt((s.w / 1920) * (s.h / 1080));
        std::string at = std::to_string(int(s.w)) + "x" + std::to_string(int(s.h));
        ExpectRect(corner->Get<Widget>()->ScreenRect(), Vec4(s.w - 220 * k, s.h - 120 * k, 200 * k, 100 * k),
                   "corner button at " + at);
        ExpectRect(panel->Get<Widget>()->ScreenRect(), Vec4(10 * k, 10 * k, s.w - 20 * k, s.h - 20 * k),
                   "stretched panel at " + at);
        ExpectRect(innerW->ScreenRect(), Vec4(30 * k, s.h - 90 * k, s.w - 60 * k, 80 * k),
                   "panel title at " + at);
    }
}

TEST_F(UiTest, RotationAndScaleTurnAWidgetAboutItsPivot) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* bar = MakeWidget("Horizon", canvas, Vec2(900, 500), Vec2(200, 20));
    // MakeWidget places by the bottom left corner. Moving the pivot to the middle needs the new
    // position below as well, and together they leave the unturned bar where it was, at x 900 to
    // 1100 and y 500 to 520.
    bar->Get<Widget>()->pivot = Vec2(0.5f, 0.5f);
    bar->Get<Widget>()->position = Vec2(1000, 510);  // pivot at the bar's centre
    bar->SetLocalEulerAngles(Vec3(0, 0, 90));
    ui.Layout();
    Widget* w = bar->Get<Widget>();
    // A quarter turn about (1000, 510) swaps the extents: 10 either side in x gives 990 to 1010,
    // and 100 either side in y gives 410 to 610.
    ExpectRect(w->ScreenRect(), Vec4(990, 410, 20, 200), "a bar turned a quarter");
    // This point lies 90 above the pivot, inside the turned bar but outside the unturned one. The
    // next point is the reverse, so the pair shows that the hit test follows the rotation.
    EXPECT_TRUE(w->ContainsScreenPoint(Vec2(1000, 600)));
    EXPECT_FALSE(w->ContainsScreenPoint(Vec2(1080, 510)))
        << "the turned bar still caught taps along its old length";
    bar->SetLocalEulerAngles(Vec3(0));
    bar->SetLocalScale(Vec3(0.5f, 2, 1));
    ui.Layout();
    // Scale works about the pivot too: 200 x 0.5 = 100 wide and 20 x 2 = 40 high, still centred on
    // (1000, 510).
    ExpectRect(w->ScreenRect(), Vec4(950, 490, 100, 40), "a scaled bar");
}

TEST_F(UiTest, HiddenAndCanvaslessWidgetsAreNotLaidOut) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* panel = MakeWidget("Panel", canvas, Vec2(0), Vec2(100, 100));
    SceneObject* child = MakeWidget("Child", panel, Vec2(0), Vec2(10, 10));
    SceneObject* loose = MakeWidget("Loose", nullptr, Vec2(0), Vec2(10, 10));
    ui.Layout();
    EXPECT_TRUE(child->Get<Widget>()->OnScreen());
    EXPECT_FALSE(loose->Get<Widget>()->LaidOut()) << "a widget outside any canvas was shown";
    // Only the parent is switched off; the child's own active flag is untouched, so its
    // disappearance has to come from walking up the hierarchy.
    panel->SetActive(false);
    ui.Layout();
    EXPECT_FALSE(child->Get<Widget>()->LaidOut()) << "a widget under a hidden panel still took taps";
    EXPECT_FALSE(ui.WidgetCentre("/Canvas/Panel/Child").has_value());
}

TEST_F(UiTest, LayoutFollowsWidgetsAsTheyMoveBetweenCanvasesAndSwitchOnAndOff) {
    // A HUD canvas carried deep under a moving object, and a canvas nested in a switched-off canvas.
    SceneObject* drone = rt.GetScene().CreateObject("Drone");
    SceneObject* body = rt.GetScene().CreateObject("Body", drone);
    SceneObject* hud = rt.GetScene().CreateObject("HUD", body);
    hud->Add<Canvas>();
    SceneObject* gauge = MakeWidget("Gauge", hud, Vec2(10, 10), Vec2(50, 50));
    SceneObject* outer = MakeCanvas("Outer");
    SceneObject* inner = rt.GetScene().CreateObject("Inner", outer);
    inner->Add<Canvas>();
    SceneObject* note = MakeWidget("Note", inner, Vec2(100, 100), Vec2(40, 40));
    // Disables the Canvas component only. The outer object stays active, so the nested canvas and
    // its note must still be laid out, unlike the SetActive(false) on the inner object further
    // down, which takes its whole subtree off the screen.
    outer->Get<Canvas>()->SetEnabled(false);
    SceneObject* loose = rt.GetScene().CreateObject("Loose");
    ui.Layout();
    EXPECT_TRUE(gauge->Get<Widget>()->OnScreen()) << "a canvas under a moving object was not laid out";
    EXPECT_TRUE(note->Get<Widget>()->OnScreen()) << "a canvas inside a switched-off canvas was not laid out";

    // The new parent has no canvas above it, so the gauge must lose its old layout result rather
    // than keep a stale rectangle. It is then moved under the inner canvas to show that the same
    // widget can be picked up again.
    gauge->SetParent(loose);
    ui.Layout();
    EXPECT_FALSE(gauge->Get<Widget>()->LaidOut()) << "a widget moved out of its canvas stayed on screen";
    gauge->SetParent(inner);
    ui.Layout();
    EXPECT_TRUE(gauge->Get<Widget>()->OnScreen()) << "a widget moved into another canvas was not laid out";

    inner->SetActive(false);
    ui.Layout();
    EXPECT_FALSE(note->Get<Widget>()->LaidOut()) << "a switched-off canvas kept its widgets on screen";
    EXPECT_FALSE(gauge->Get<Widget>()->LaidOut());
    inner->SetActive(true);
    ui.Layout();
    EXPECT_TRUE(note->Get<Widget>()->OnScreen());
}

TEST_F(UiTest, WorldCanvasDrawsWithItsOwnMatrix) {
    SceneObject* label = rt.GetScene().CreateObject("Callsign Label");
    Canvas* c = label->Add<Canvas>();
    c->worldSpace = true;
    // In metres the canvas is 400 x 0.01 = 4 wide and 100 x 0.01 = 1 high, centred on the label's
    // position. Its top left is therefore at x = 10 - 2 = 8 and y = 5 + 0.5 = 5.5.
    c->size = Vec2(400, 100);
    c->metresPerUnit = 0.01f;
    label->SetPosition(Vec3(10, 5, 20));
    SceneObject* bg = rt.GetScene().CreateObject("Back", label);
    bg->Add<Widget>()->Stretch();
    bg->Add<Image>();
    rt.RunFrames(1);
    EXPECT_TRUE(ui.FrameDrawList().vertices.empty()) << "a world canvas leaked onto the screen";
    const auto& world = ui.WorldCanvasDrawLists();
    // Stops the test here if the count is wrong, since the lines below index the first entry. The
    // stretched image is the canvas's only graphic, hence a single quad of four vertices.
    ASSERT_EQ(world.size(), 1u);
    EXPECT_EQ(world[0].list.vertices.size(), 4u);
    // The draw list's top left corner is the canvas's top left: 2 m left of and 0.5 m above its centre.
    Vec4 topLeft = world[0].world * Vec4(0, 0, 0, 1);
    EXPECT_NEAR(topLeft.x, 8, 1e-4);
    EXPECT_NEAR(topLeft.y, 5.5f, 1e-4);
    EXPECT_NEAR(topLeft.z, 20, 1e-4);
}

TEST_F(UiTest, RowStackClosesUpAroundHiddenRowsAndWrapsIntoColumns) {
    SceneObject* canvas = MakeCanvas();
    // A 1400 x 600 box whose top edge is at y = 840, centred on x = 960.
    SceneObject* box = MakeWidget("Rows", canvas, Vec2(0), Vec2(1400, 600));
    box->Get<Widget>()->Place(Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(1400, 600));
    RowStack* stack = box->Add<RowStack>();
    stack->spacing = 6;
    stack->columnSpacing = 40;
    stack->rowsPerColumn = 3;
    std::vector<SceneObject*> rows;
    // Every row starts at the same offset, so any separation between them comes from the stack.
    for (int i = 0; i < 5; ++i)  // row 0 is taller than the rest
        rows.push_back(MakeWidget("Row " + std::to_string(i), box, Vec2(0), Vec2(300, i == 0 ? 60 : 40)));

    // Two 300-wide columns 40 apart, centred on x = 960: left edges at 640 and 980.
    const float columnLeft[2] = {640, 980};
    // Rows missing from a case's places are the hidden ones. Tops follow from the height above
    // plus the spacing: 840 - 60 - 6 = 774 below the tall row, then 774 - 40 - 6 = 728. A second
    // column starts again at 840, and its next row is at 840 - 46 = 794.
    struct Place {
        int row, column;
        float top;  // screen y of the row's top edge
    };
    struct Case {
        std::vector<int> hidden;
        std::vector<Place> places;
    };
    const Case cases[] = {
        // Row 1 scored nothing: row 2 moves up under row 0, row 3 closes the column, row 4 starts the next.
        {{1}, {{0, 0, 840}, {2, 0, 774}, {3, 0, 728}, {4, 1, 840}}},
        {{}, {{0, 0, 840}, {1, 0, 774}, {2, 0, 728}, {3, 1, 840}, {4, 1, 794}}},
        {{0, 2, 3}, {{1, 0, 840}, {4, 0, 794}}},
    };
    for (const Case& c : cases) {
        // Sets all five rows each time, so nothing hidden by one case carries over into the next.
        for (int i = 0; i < 5; ++i)
            rows[i]->SetActive(std::find(c.hidden.begin(), c.hidden.end(), i) == c.hidden.end());
        ui.Layout();
        // One column only: it sits in the middle.
        const bool single = c.places.size() <= 3;
        for (const Place& p : c.places) {
            const float height = p.row == 0 ? 60 : 40;
            const float left = single ? 810 : columnLeft[p.column];
            ExpectRect(
                rows[p.row]->Get<Widget>()->ScreenRect(), Vec4(left, p.top - height, 300, height),
                "row " + std::to_string(p.row) + " with " + std::to_string(c.hidden.size()) + " hidden");
        }
    }
}
