/*
 * Drives scripted input through a headless Runtime: JSON text becomes an InputTimeline, the input
 * system takes it, and frames are then stepped while key, touch, stick and joystick state is read
 * back. The order matters: input is installed, then the timeline is set, then frames run, so that
 * events at time 0 land in the first frame. Loading from disk is tested without a Runtime, where a
 * bad text must give no timeline and an error that names its file and place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/input/Module.h"

using namespace engine;
using namespace engine::input;

namespace {

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file,
// so the returned path can be loaded at once. Writing the same name again replaces the old text.
std::string WriteFile(const std::string& name, const std::string& text) {
    auto path = std::filesystem::temp_directory_path() / ("strikefeed-input-" + name);
    std::ofstream(path) << text;
    return path.string();
}

// A refused timeline fails the test but does not stop it: the caller goes on with an empty
// timeline.
InputTimeline Parse(const char* json) {
    std::vector<ContentError> errors;
    auto t = ParseTimeline(Json::parse(json), "test.json", errors);
    EXPECT_TRUE(t.has_value()) << (errors.empty() ? "" : errors[0].Text());
    return t ? *t : InputTimeline{};
}

}  // namespace

TEST(InputTimeline, EventsFireOnTheFrameTheirTimeIsReached) {
    Runtime rt{RuntimeOptions{.headless = true, .headlessFrameTime = 0.1f}};
    InputSystem& in = InstallInput(rt);
    // 0.25 s falls in the frame ending at 0.3 s, so Space goes down in frame 3; 0.45 s falls in
    // frame 5. The E tap is listed last but due first, so list order must not decide when events
    // fire.
    in.SetTimeline(Parse(R"({"events": [
        {"time": 0.25, "keyDown": "Space"},
        {"time": 0.45, "keyUp": "Space"},
        {"time": 0.0, "keyTap": "E"}
    ]})"));
    std::vector<std::string> seen;
    for (int f = 1; f <= 6; ++f) {
        rt.RunFrames(1);
        // Capitals mark the frame of the press, small letters a held key and "r" the release, so
        // "Ss" followed by "s" is one press held for two frames.
        std::string s;
        if (in.KeyPressed("E")) s += "E";
        if (in.KeyHeld("E")) s += "e";
        if (in.KeyPressed("Space")) s += "S";
        if (in.KeyHeld("Space")) s += "s";
        if (in.KeyReleased("Space")) s += "r";
        seen.push_back(s);
    }
    // Frames end at 0.1, 0.2, ... s; a key tap is held for exactly one frame.
    EXPECT_EQ(seen, (std::vector<std::string>{"Ee", "", "Ss", "s", "r", ""}));
    EXPECT_TRUE(in.TimelineFinished());
}

TEST(InputTimeline, ReplaysIdenticallyEveryRun) {
    // Each call builds its own Runtime, so no input state passes from the first run to the second.
    auto run = [] {
        Runtime rt{RuntimeOptions{.headless = true}};
        InputSystem& in = InstallInput(rt);
        // A bare list is accepted as well as an object with an "events" key.
        in.SetTimeline(Parse(R"([
            {"time": 0.01, "touchDown": {"id": 3, "position": [100, 200]}},
            {"time": 0.05, "touchMove": {"id": 3, "position": [140, 180]}},
            {"time": 0.08, "touchUp": {"id": 3}},
            {"time": 0.02, "stick": {"index": 1, "value": [0.5, -1]}},
            {"time": 0.03, "mouseMove": [10, 10]}
        ])"));
        std::vector<float> trace;
        for (int f = 0; f < 8; ++f) {
            rt.RunFrames(1);
            trace.push_back(static_cast<float>(in.TouchCount()));
            // The -1 keeps GetTouch(0) from being called without a touch, and keeps three numbers
            // per frame.
            trace.push_back(in.TouchCount() ? in.GetTouch(0).position.x : -1);
            trace.push_back(in.ControllerStick(1).y);
        }
        return trace;
    };
    auto a = run();
    EXPECT_EQ(a, run());
    // The last entry is the stick's y after frame 8, which no later event resets. Two runs that
    // both ignored the timeline would also be equal, so this value is checked on its own.
    EXPECT_FLOAT_EQ(a[a.size() - 1], -1.0f) << "the scripted right stick was not applied";
}

TEST(InputTimeline, JoystickValuesAreHeldUntilReleased) {
    Runtime rt{RuntimeOptions{.headless = true}};
    InputSystem& in = InstallInput(rt);
    in.SetTimeline(Parse(R"([
        {"time": 0.0, "joystick": {"path": "/HUD/Left Stick", "value": [0, 1]}},
        {"time": 0.1, "joystick": {"path": "/HUD/Left Stick", "value": null}}
    ])"));
    rt.RunFrames(1);
    ASSERT_TRUE(in.ScriptedJoystick("/HUD/Left Stick").has_value());
    EXPECT_EQ(*in.ScriptedJoystick("/HUD/Left Stick"), Vec2(0, 1));
    // Four frames in all must end before 0.1 s and seven must reach it. At 1/60 s a frame that is
    // 0.067 s and 0.117 s; a much different default frame time would break the test.
    rt.RunFrames(3);
    EXPECT_TRUE(in.ScriptedJoystick("/HUD/Left Stick").has_value()) << "the stick let go before its time";
    rt.RunFrames(3);
    EXPECT_FALSE(in.ScriptedJoystick("/HUD/Left Stick").has_value());
}

TEST(InputTimeline, TapWidgetWithoutAnyWidgetWarnsAndGoesOn) {
    Runtime rt{RuntimeOptions{.headless = true}};
    InputSystem& in = InstallInput(rt);
    in.SetTimeline(Parse(R"([{"time": 0, "tapWidget": "/Canvas/Missing"}, {"time": 0, "keyDown": "W"}])"));
    LogCapture log;
    rt.RunFrames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "/Canvas/Missing"));
    EXPECT_EQ(in.TouchCount(), 0);
    EXPECT_TRUE(in.KeyHeld("W")) << "one bad tap stopped the rest of the timeline";
}

TEST(InputTimeline, BadFilesGiveTheFileThePointerAndASentence) {
    struct Case {
        const char* name;
        std::string text;
        std::string pointer;  // "...": the pointer starts with the rest
        const char* fragment;
    };
    // 1e400 is beyond a double, while 1e39 fits a double but not a float. 4294967296 is 2 to the
    // power 32, which would become button 0 if cut to 32 bits.
    std::vector<Case> cases = {
        {"syntax", "{\"events\": [", "/events/0", "not valid JSON"},
        {"time-beyond-a-double", "[{\"time\": 1e400, \"keyDown\": \"W\"}]", "/0/time", "out of range"},
        {"point-beyond-a-float", "[{\"time\": 0, \"tap\": [1, 1e39]}]", "/0/tap/1", "out of range"},
        {"huge-button", "[{\"time\": 0, \"mouseDown\": 4294967296}]", "/0/mouseDown", "mouse button"},
        {"deep", "[{\"time\": 0, \"tap\": " + std::string(100000, '['), ".../0/tap/0/0/0",
         "nests deeper than"},
        {"no-events", "{\"evnts\": []}", "/evnts", "unknown key"},
        {"not-a-list", "{\"events\": 3}", "/events", "expected a list"},
        {"no-time", "[{\"keyDown\": \"W\"}]", "/0", "no \"time\""},
        {"negative-time", "[{\"time\": -1, \"keyDown\": \"W\"}]", "/0/time", "negative"},
        {"bad-key", "[{\"time\": 0, \"keyDown\": \"Wx\"}]", "/0/keyDown", "\"Wx\" is not the name of a key"},
        {"bad-action", "[{\"time\": 0, \"jump\": true}]", "/0/jump", "not an input action"},
        {"two-actions", "[{\"time\": 0, \"keyDown\": \"W\", \"keyUp\": \"W\"}]", "/0", "one per event"},
        {"stick-range", "[{\"time\": 0, \"stick\": {\"index\": 0, \"value\": [2, 0]}}]", "/0/stick/value",
         "[-1, 1]"},
        {"touch-no-pos", "[{\"time\": 0, \"touchDown\": {\"id\": 1}}]", "/0/touchDown", "no \"position\""},
        {"point", "[{\"time\": 0, \"tap\": [1]}]", "/0/tap", "two numbers"},
        {"mouse-button", "[{\"time\": 0, \"mouseDown\": \"thumb\"}]", "/0/mouseDown", "mouse button"},
    };
    for (const Case& c : cases) {
        std::string path = WriteFile(std::string(c.name) + ".json", c.text);
        std::vector<ContentError> errors;
        EXPECT_FALSE(LoadTimeline(path, errors).has_value()) << c.name;
        ASSERT_FALSE(errors.empty()) << c.name << ": a bad timeline was accepted silently";
        EXPECT_EQ(errors[0].file, path) << c.name;
        // rfind from position 0 can match only at the start, so this is a prefix test. The "deep"
        // case uses it because its full pointer depends on how deep the loader goes before it
        // gives up.
        if (c.pointer.rfind("...", 0) == 0)
            EXPECT_EQ(errors[0].pointer.rfind(c.pointer.substr(3), 0), 0u)
                << c.name << ": " << errors[0].Text();
        else
            EXPECT_EQ(errors[0].pointer, c.pointer) << c.name << ": " << errors[0].Text();
        EXPECT_NE(errors[0].message.find(c.fragment), std::string::npos)
            << c.name << ": " << errors[0].Text();
    }
    std::vector<ContentError> errors;
    EXPECT_FALSE(LoadTimeline("/nonexistent/timeline.json", errors).has_value());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("cannot open"), std::string::npos);
}

TEST(InputTimeline, AFailedLoadKeepsTheCurrentTimeline) {
    Runtime rt{RuntimeOptions{.headless = true}};
    InputSystem& in = InstallInput(rt);
    in.SetTimeline(Parse(R"([{"time": 0, "keyDown": "W"}])"));
    std::vector<ContentError> errors;
    // The event has a time but no action, so the file is refused. No frame has run yet, so W can
    // only go down below if the earlier timeline is still in place.
    EXPECT_FALSE(in.LoadTimelineFile(WriteFile("broken.json", "[{\"time\": 0}]"), errors));
    rt.RunFrames(1);
    EXPECT_TRUE(in.KeyHeld("W"));
}
