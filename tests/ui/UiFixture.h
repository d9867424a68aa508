// A headless runtime with the input and UI systems, a 1920x1080 screen canvas and helpers that touch the
// screen as a finger would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Module.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

// Records the calls widget events make.
class Receiver : public Component {
public:
    std::vector<std::string> calls;
    void Clicked() { calls.push_back("Clicked"); }
    void Mission(int i) { calls.push_back("Mission:" + std::to_string(i)); }
    void Scale(float f) { calls.push_back("Scale:" + std::to_string(f).substr(0, 5)); }
    void Flag(bool b) { calls.push_back(std::string("Flag:") + (b ? "true" : "false")); }
    void Callsign(std::string s) { calls.push_back("Callsign:" + s); }
    void Point(SceneObject* o) { calls.push_back("Point:" + (o ? o->Name() : std::string("null"))); }
    static void Describe(Describer<Receiver>& d) {
        d.Method("Clicked", &Receiver::Clicked)
            .Method("Mission", &Receiver::Mission)
            .Method("Scale", &Receiver::Scale)
            .Method("Flag", &Receiver::Flag)
            .Method("Callsign", &Receiver::Callsign)
            .Method("Point", &Receiver::Point);
    }
};

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        RegisterUiComponents(rt.Types());
        rt.Types().Register<Receiver>("Receiver");
    }

    SceneObject* MakeCanvas(const std::string& name = "Canvas") {
        SceneObject* c = rt.GetScene().CreateObject(name);
        c->Add<Canvas>();
        return c;
    }
    // A widget at a bottom-left offset with a fixed size.
    SceneObject* MakeWidget(const std::string& name, SceneObject* parent, Vec2 at, Vec2 size) {
        SceneObject* o = rt.GetScene().CreateObject(name, parent);
        o->Add<Widget>()->Place(Vec2(0, 0), at, size);
        return o;
    }
    void Inject(input::InputEventKind kind, long long id, Vec2 at = Vec2(0)) {
        input::InputEvent e;
        e.kind = kind;
        e.id = id;
        e.position = at;
        in.Inject(e);
    }
    // A finger down and up at a point (two frames).
    void Tap(Vec2 at) {
        input::InputEvent e;
        e.kind = input::InputEventKind::Tap;
        e.position = at;
        in.Inject(e);
        rt.RunFrames(2);
    }
    void TapWidget(const std::string& path) {
        auto c = ui.WidgetCentre(path);
        ASSERT_TRUE(c.has_value()) << path << " is not on screen";
        Tap(*c);
    }

    Runtime rt{RuntimeOptions{.headless = true}};
    UiSystem& ui = InstallUi(rt);
    input::InputSystem& in = *input::InputSystem::Of(rt);
};

}  // namespace uitest
