/*
 * Loads a menu written as scene data into a headless runtime, works it with injected touches, keys
 * and text, and checks which bound methods run and what the widgets show afterwards. The bindings
 * point at a Receiver on the Menu Manager object, which logs its calls as strings. Take hands that
 * log over and empties it, so an expectation covers just the calls since the previous read.
 * Injected input needs frames to run before its effect can be checked, and some visuals are given
 * one frame more. A separate test loads small broken scenes and inspects the reported errors, and
 * the modal window tests add their windows in code.
 */
#include "UiFixture.h"

#include "engine/core/Log.h"

using namespace uitest;

namespace {

// A settings-style menu written as scene data, so the bindings go through the loader and reflection.
const char* kMenu = R"({"scene": "Widget Test", "objects": [
  {"name": "Menu Manager", "components": [{"type": "Receiver"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [
      {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "position": [100, 100], "size": [200, 100]},
      {"type": "Image"},
      {"type": "Button", "onClick": [
        {"target": {"ref": "/Menu Manager"}, "method": "Mission", "argument": 2},
        {"target": {"ref": "/Menu Manager"}, "method": "Clicked"}]}],
     "children": [{"name": "Label", "components": [
       {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
       {"type": "TextLabel", "text": "PLAY"}]}]},
    {"name": "Named", "components": [
      {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "position": [400, 100], "size": [200, 100]},
      {"type": "Image"},
      {"type": "Button", "onClick": [
        {"target": {"ref": "/Menu Manager"}, "method": "Callsign", "argument": "Falcon"},
        {"target": {"ref": "/Menu Manager"}, "method": "Point", "argument": {"ref": "/Canvas/Play"}},
        {"target": {"ref": "/Menu Manager"}, "method": "Scale", "argument": 1.5}]}]},
    {"name": "Invert", "components": [
      {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "position": [700, 100], "size": [100, 100]},
      {"type": "Image"},
      {"type": "Toggle", "isOn": false, "checkmark": {"ref": "/Canvas/Invert/Check"},
       "onValueChanged": [{"target": {"ref": "/Menu Manager"}, "method": "Flag"}]}],
     "children": [{"name": "Check", "components": [{"type": "Widget"}, {"type": "Image"}]}]},
    {"name": "Sensitivity", "components": [
      {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "position": [100, 400], "size": [400, 50]},
      {"type": "Image"},
      {"type": "Slider", "minValue": 0.1, "maxValue": 2, "value": 1, "fillRect": {"ref": "/Canvas/Sensitivity/Fill"},
       "onValueChanged": [{"target": {"ref": "/Menu Manager"}, "method": "Scale"}]}],
     "children": [{"name": "Fill", "components": [
       {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [0, 0]}, {"type": "Image"}]}]},
    {"name": "Quality", "components": [
      {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "position": [700, 600], "size": [300, 60]},
      {"type": "Image"},
      {"type": "Dropdown", "options": ["Low", "Medium", "High"], "captionText": {"ref": "/Canvas/Quality/Caption"},
       "onValueChanged": [{"target": {"ref": "/Menu Manager"}, "method": "Mission"}]}],
     "children": [{"name": "Caption", "components": [
       {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, {"type": "TextLabel"}]}]},
    {"name": "Password", "components": [
      {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "position": [1100, 600], "size": [400, 60]},
      {"type": "Image"},
      {"type": "TextInput", "password": true, "textLabel": {"ref": "/Canvas/Password/Text"},
       "onEndEdit": [{"target": {"ref": "/Menu Manager"}, "method": "Callsign"}]}],
     "children": [{"name": "Text", "components": [
       {"type": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, {"type": "TextLabel"}]}]}
  ]}]})";

class WidgetEvents : public UiTest {
protected:
    // The assertion leaves SetUp with the first load error before the receiver is looked up,
    // because Find and Get are used unchecked and need a loaded scene.
    void SetUp() override {
        rt.Content().AddScene("Widget Test", Json::parse(kMenu));
        std::vector<ContentError> errors;
        ASSERT_TRUE(rt.LoadSceneNow("Widget Test", &errors)) << (errors.empty() ? "" : errors[0].Text());
        receiver = rt.GetScene().Find("/Menu Manager")->Get<Receiver>();
        rt.RunFrames(1);
    }
    // Copies the log before clearing it, so a second call in a row returns an empty list. A test
    // that skips a Take carries the old calls into its next expectation.
    std::vector<std::string> Take() {
        auto c = receiver->calls;
        receiver->calls.clear();
        return c;
    }
    // The path must name an object in the scene, because the result of Find is dereferenced at
    // once.
    template <class T>
    T* Part(const char* path) {
        return rt.GetScene().Find(path)->Get<T>();
    }
    // Belongs to the loaded scene, not to the fixture. SetUp fills it in after the load.
    Receiver* receiver = nullptr;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(WidgetEvents, ButtonCallsItsBindingsWithFixedArguments) {
    TapWidget("/Canvas/Play");
    // Bindings run in the order the scene lists them, so Mission with its fixed 2 comes before
    // Clicked.
    EXPECT_EQ(Take(), (Calls{"Mission:2", "Clicked"}));
    TapWidget("/Canvas/Named");
    // Three argument kinds pass through one click: a string, an object reference that resolves to
    // Play and is logged by its name, and a number. Receiver cuts "1.500000" to five characters,
    // which gives 1.500.
    EXPECT_EQ(Take(), (Calls{"Callsign:Falcon", "Point:Play", "Scale:1.500"}));
}

TEST_F(WidgetEvents, ATapNeedsPressAndReleaseOnTheSameButton) {
    Vec2 play = *ui.WidgetCentre("/Canvas/Play");
    // Down, move and up share id 5, so they count as one finger.
    Inject(input::InputEventKind::TouchDown, 5, play);
    rt.RunFrames(1);
    EXPECT_TRUE(Part<Button>("/Canvas/Play")->Pressed());
    Inject(input::InputEventKind::TouchMove, 5, Vec2(1800, 1000));
    // The release carries the helper's default position (0, 0). Play covers x 100 to 300 and y 100
    // to 200, so both the last move and the release lie outside it.
    Inject(input::InputEventKind::TouchUp, 5);
    rt.RunFrames(2);
    EXPECT_TRUE(Take().empty()) << "sliding a finger off a button still pressed it";
    EXPECT_FALSE(Part<Button>("/Canvas/Play")->Pressed());
}

TEST_F(WidgetEvents, DisabledButtonsAndCoveredButtonsDoNothing) {
    // The button stays visible and can still be hit, so TapWidget finds its centre. Only the
    // action is held back.
    Part<Button>("/Canvas/Play")->interactable = false;
    TapWidget("/Canvas/Play");
    EXPECT_TRUE(Take().empty()) << "a locked button still ran its action";
    Part<Button>("/Canvas/Play")->interactable = true;
    // A panel over the button takes the tap; the label inside the button does not.
    SceneObject* cover = rt.GetScene().CreateObject("Cover", rt.GetScene().Find("/Canvas"));
    // The cover is the canvas's newest child and stretches over all of it, so it lies in front of
    // Play at the tapped point.
    cover->Add<Widget>()->Stretch();
    cover->Add<Panel>();
    Vec2 play = *ui.WidgetCentre("/Canvas/Play");
    Tap(play);
    EXPECT_TRUE(Take().empty()) << "a button behind a panel was pressed through it";
    // With the cover hidden, the same point hits Play's label, which is stretched across the whole
    // button. The tap has to pass from the label to the Button on its parent.
    cover->SetActive(false);
    Tap(play);
    EXPECT_EQ(Take(), (Calls{"Mission:2", "Clicked"})) << "the button's own label swallowed the tap";
}

TEST_F(WidgetEvents, ToggleFlipsShowsItsCheckmarkAndPassesItsState) {
    rt.RunFrames(1);
    // The scene data does not hide the Check object. It is inactive because the toggle applies its
    // isOn of false to the checkmark.
    EXPECT_FALSE(rt.GetScene().Find("/Canvas/Invert/Check")->ActiveSelf());
    TapWidget("/Canvas/Invert");
    // The binding has no "argument" key, so the toggle supplies its new state as the parameter.
    EXPECT_EQ(Take(), (Calls{"Flag:true"}));
    rt.RunFrames(1);
    EXPECT_TRUE(rt.GetScene().Find("/Canvas/Invert/Check")->ActiveSelf());
    TapWidget("/Canvas/Invert");
    EXPECT_EQ(Take(), (Calls{"Flag:false"}));
}

TEST_F(WidgetEvents, SliderFollowsTheFingerAndPassesItsValue) {
    Slider* s = Part<Slider>("/Canvas/Sensitivity");
    // A quarter of the way along the 400-unit track, then dragged past its end.
    Inject(input::InputEventKind::TouchDown, 9, Vec2(200, 425));
    rt.RunFrames(1);
    // The track starts at x = 100 and is 400 wide, so a touch at 200 is (200 - 100) / 400 = 0.25
    // of the way, and 0.1 + 1.9 * 0.25 = 0.575. The value jumps to the finger on the press, before
    // any release.
    EXPECT_NEAR(s->value, 0.1f + 1.9f * 0.25f, 1e-4);
    EXPECT_EQ(Take(), (Calls{"Scale:0.575"}));
    // The finger is now below the track, which spans y 400 to 450, yet the slider keeps following
    // the touch that began on it. (900 - 100) / 400 = 2 is past the end, so the value stops at 2.
    Inject(input::InputEventKind::TouchMove, 9, Vec2(900, 300));
    rt.RunFrames(1);
    EXPECT_FLOAT_EQ(s->value, 2.0f) << "dragging past the end must stop at the maximum";
    Inject(input::InputEventKind::TouchUp, 9);
    rt.RunFrames(2);
    // The fill's right anchor is the value's share of the range. It was 0.5 in the scene data and
    // is (2 - 0.1) / 1.9 = 1 at the maximum.
    EXPECT_FLOAT_EQ(rt.GetScene().Find("/Canvas/Sensitivity/Fill")->Get<Widget>()->anchorMax.x, 1.0f);
    s->wholeNumbers = true;
    // 1.4 lies inside the range, so the change to 1 comes from whole-number rounding and not from
    // the limits.
    s->SetValue(1.4f);
    EXPECT_FLOAT_EQ(s->value, 1.0f);
}

TEST_F(WidgetEvents, DropdownOpensPicksARowAndCloses) {
    Dropdown* d = Part<Dropdown>("/Canvas/Quality");
    TapWidget("/Canvas/Quality");
    ASSERT_TRUE(d->IsOpen());
    // The suffix picks a row of the open list, counted from zero: #0 is Low, #1 Medium and #2
    // High.
    TapWidget("/Canvas/Quality#2");
    EXPECT_FALSE(d->IsOpen());
    EXPECT_EQ(d->value, 2);
    // With no fixed argument in the binding, the dropdown passes the index of the picked row.
    EXPECT_EQ(Take(), (Calls{"Mission:2"}));
    rt.RunFrames(1);
    EXPECT_EQ(rt.GetScene().Find("/Canvas/Quality/Caption")->Get<TextLabel>()->text, "High");
    // Open again and tap elsewhere: it closes, and the tap does not reach the button below.
    TapWidget("/Canvas/Quality");
    ASSERT_TRUE(d->IsOpen());
    TapWidget("/Canvas/Play");
    EXPECT_FALSE(d->IsOpen());
    // An empty log also shows that closing without a pick reports no value change.
    EXPECT_TRUE(Take().empty()) << "closing a list by tapping outside also pressed a button";
}

TEST_F(WidgetEvents, PasswordFieldMasksWhatIsTyped) {
    TextInput* field = Part<TextInput>("/Canvas/Password");
    TapWidget("/Canvas/Password");
    ASSERT_TRUE(field->Focused());
    EXPECT_TRUE(in.TextInputActive()) << "the on-screen keyboard would not open";
    input::InputEvent typed;
    typed.kind = input::InputEventKind::Text;
    // The ü takes two bytes in UTF-8, so the text has 8 bytes but 7 characters. The mask below
    // must have 7 stars, which a count of bytes would miss.
    typed.text = "hünter2";
    in.Inject(typed);
    rt.RunFrames(1);
    // The field keeps the plain text. Masking applies only to what the label shows.
    EXPECT_EQ(field->text, "hünter2");
    TextLabel* shown = Part<TextLabel>("/Canvas/Password/Text");
    rt.RunFrames(1);
    EXPECT_EQ(shown->text, "*******") << "the password showed on screen";
    input::InputEvent key;
    key.kind = input::InputEventKind::KeyDown;
    key.key = input::KeyFromName("Backspace");
    in.Inject(key);
    rt.RunFrames(1);
    EXPECT_EQ(field->text, "hünter");
    // The event is reused with a new key and is still a KeyDown. Return ends the entry, which
    // drops the focus, closes text input and runs onEndEdit with the unmasked text.
    key.key = input::KeyFromName("Return");
    in.Inject(key);
    rt.RunFrames(1);
    EXPECT_FALSE(field->Focused());
    EXPECT_FALSE(in.TextInputActive());
    EXPECT_EQ(Take(), (Calls{"Callsign:hünter"}));
    // The label follows the flag on the next frame, without another edit or focus change.
    field->password = false;
    rt.RunFrames(1);
    EXPECT_EQ(shown->text, "hünter");
}

TEST_F(WidgetEvents, TappingElsewhereEndsTextEntry) {
    TapWidget("/Canvas/Password");
    ASSERT_TRUE(Part<TextInput>("/Canvas/Password")->Focused());
    // No menu widget covers this corner, so the tap lands on empty canvas.
    Tap(Vec2(1900, 10));
    EXPECT_FALSE(Part<TextInput>("/Canvas/Password")->Focused());
    // onEndEdit runs even though nothing was typed, so only the prefix is logged.
    EXPECT_EQ(Take(), (Calls{"Callsign:"}));
}

TEST_F(WidgetEvents, TimelineTapsWidgetsByPath) {
    input::InputTimeline t;
    std::vector<ContentError> errors;
    // The entries depend on each other: the tap at 0.2 s opens the list whose row 1 is tapped at
    // 0.3 s. Running 0.5 s covers all three, and the pick is logged as Mission:1.
    auto parsed = input::ParseTimeline(Json::parse(R"([
        {"time": 0.05, "tapWidget": "/Canvas/Play"},
        {"time": 0.2, "tapWidget": "/Canvas/Quality"},
        {"time": 0.3, "tapWidget": "/Canvas/Quality#1"}
    ])"),
                                       "menu.json", errors);
    ASSERT_TRUE(parsed);
    in.SetTimeline(*parsed);
    rt.RunSeconds(0.5);
    EXPECT_EQ(Take(), (Calls{"Mission:2", "Clicked", "Mission:1"}));
}

// Puts one faulty binding at a time on a button and expects the load to fail with an error that
// names the faulty key and says what is wrong with it.
TEST(WidgetBindings, BadBindingsFailTheLoadWithThePointer) {
    struct Case {
        const char* binding;
        // The expected end of the error's pointer, so a case need not spell out the path that
        // leads to the button.
        const char* pointer;
        const char* fragment;
    };
    // In order: a method name Receiver does not describe, a string where Mission takes an int, an
    // argument for a method that takes none, a reference to an absent object, no target at all,
    // and a key that bindings do not have.
    std::vector<Case> cases = {
        {R"({"target": {"ref": "/Manager"}, "method": "Misison", "argument": 1})", "/onClick/0/method",
         "Misison"},
        {R"({"target": {"ref": "/Manager"}, "method": "Mission", "argument": "two"})", "/onClick/0/argument",
         "whole number"},
        {R"({"target": {"ref": "/Manager"}, "method": "Clicked", "argument": 3})", "/onClick/0/argument",
         "no argument"},
        {R"({"target": {"ref": "/Nobody"}, "method": "Clicked"})", "/onClick/0/target", "names no object"},
        {R"({"method": "Clicked"})", "/onClick/0/target", "target"},
        {R"({"target": {"ref": "/Manager"}, "method": "Clicked", "arg": 1})", "/onClick/0/arg",
         "unknown key"},
    };
    for (const Case& c : cases) {
        // A new runtime for each case keeps content and errors from carrying over. Registering the
        // types is enough, because the test ends at the load.
        Runtime rt{RuntimeOptions{.headless = true}};
        RegisterUiComponents(rt.Types());
        rt.Types().Register<Receiver>("Receiver");
        // The binding is spliced in as the only element of onClick, which is why the expected
        // pointers contain index 0.
        std::string scene = std::string(R"({"scene": "Bad", "objects": [
            {"name": "Manager", "components": [{"type": "Receiver"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "B", "components": [{"type": "Widget"}, {"type": "Button", "onClick": [)") +
                            c.binding + "]}]}]}]}";
        rt.Content().AddScene("Bad", Json::parse(scene), "bad.json");
        std::vector<ContentError> errors;
        LogCapture quiet;
        EXPECT_FALSE(rt.LoadSceneNow("Bad", &errors)) << c.binding;
        ASSERT_FALSE(errors.empty()) << c.binding << ": a broken button binding loaded";
        // One matching error among those reported is enough. The length test has to come before
        // compare, because the unsigned subtraction would wrap for a shorter pointer and compare
        // would throw.
        bool found = false;
        for (auto& e : errors)
            if (e.pointer.size() >= std::string(c.pointer).size() &&
                e.pointer.compare(e.pointer.size() - std::string(c.pointer).size(), std::string::npos,
                                  c.pointer) == 0 &&
                e.message.find(c.fragment) != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << c.binding << " gave: " << errors[0].Text();
    }
}

TEST_F(WidgetEvents, AModalWindowTakesEveryTapBehindItButNotItsOwn) {
    // A small window in the middle of the screen, far from the PLAY button; NAMED moves into it.
    SceneObject* notice = rt.GetScene().CreateObject("Notice", rt.GetScene().Find("/Canvas"));
    // Centred on the 1920x1080 screen, the window spans x 660 to 1260 and y 340 to 740. Play ends
    // at x = 300, so a tap on it can only meet the backdrop.
    notice->Add<Widget>()->Place(Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(600, 400));
    notice->Add<ModalPanel>();
    // The move changes the button's path to /Canvas/Notice/Named. TapWidget asks for the centre
    // under the new path, so the test does not rely on where the move puts the button.
    rt.GetScene().Find("/Canvas/Named")->SetParent(notice);
    Tap(*ui.WidgetCentre("/Canvas/Play"));
    EXPECT_TRUE(Take().empty()) << "a button behind a modal window's backdrop was pressed";
    TapWidget("/Canvas/Notice/Named");
    EXPECT_EQ(Take(), (Calls{"Callsign:Falcon", "Point:Play", "Scale:1.500"}))
        << "the modal window blocked its own button";
    notice->SetActive(false);
    Tap(*ui.WidgetCentre("/Canvas/Play"));
    EXPECT_EQ(Take(), (Calls{"Mission:2", "Clicked"})) << "a closed modal window still blocked the screen";
}

TEST_F(WidgetEvents, AModalWindowDimsTheWholeScreenUnderAnOpaqueBody) {
    SceneObject* notice = rt.GetScene().CreateObject("Notice", rt.GetScene().Find("/Canvas"));
    notice->Add<Widget>()->Place(Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(600, 400));
    ModalPanel* modal = notice->Add<ModalPanel>();
    EXPECT_EQ(modal->color.a, 1.0f) << "the window's body lets the menu behind read through";
    // Counts the vertices with the window hidden. The window is the canvas's last child and is
    // drawn after the rest, so this count is the index of its first vertex once it is shown.
    const size_t before = [&] {
        notice->SetActive(false);
        ui.RebuildDrawLists();
        return ui.FrameDrawList().vertices.size();
    }();
    notice->SetActive(true);
    ui.RebuildDrawLists();
    const auto& v = ui.FrameDrawList().vertices;
    // Right after everything behind it: the backdrop over the whole screen (top left first, y down), then
    // the body over the window's rectangle.
    ASSERT_GE(v.size(), before + 8);
    const Vec2 backdrop[4] = {{0, 1080}, {1920, 1080}, {1920, 0}, {0, 0}};
    // The centre (960, 540) plus and minus half of 600 by 400 gives x 660 to 1260 and y 340 to
    // 740.
    const Vec2 body[4] = {{660, 740}, {1260, 740}, {1260, 340}, {660, 340}};
    // Four vertices for the backdrop come first and four for the body follow. The body has to come
    // second, or the backdrop would dim it too.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(glm::distance(v[before + k].position, backdrop[k]), 0, 0.01f) << "backdrop corner " << k;
        EXPECT_EQ(v[before + k].color, modal->backdropColor);
        EXPECT_NEAR(glm::distance(v[before + 4 + k].position, body[k]), 0, 0.01f) << "body corner " << k;
        EXPECT_EQ(v[before + 4 + k].color, modal->color);
    }
}
