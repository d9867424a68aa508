// Lays out the widgets of every canvas, turns this frame's fingers and clicks into widget events, and
// builds the draw lists the renderer draws: one for all screen canvases and one per world canvas.
//
// It runs in the input phase of the frame, right after the input system, so a tapped button's methods
// run before this frame's every-frame hooks. World canvases are drawn but not touched (no pointer rays).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/SpriteLibrary.h"

namespace engine::input {
class InputSystem;
}

namespace engine::ui {

class Canvas;
class Widget;
class WidgetPart;
class TextInput;
class Dropdown;

struct WorldCanvasDraw {
    const Canvas* canvas = nullptr;
    Mat4 world{1};  // draw-list coordinates (canvas units, y down from the top left) -> world
    int sortOrder = 0;
    DrawList list;
};

class UiSystem : public System {
public:
    explicit UiSystem(Runtime& runtime);
    ~UiSystem() override;

    static UiSystem* Of(Runtime& runtime);

    FontLibrary& Fonts() { return *fonts_; }
    SpriteLibrary& Sprites() { return *sprites_; }
    input::InputSystem* Input() const;
    Vec2 ScreenSize() const;

    // Lays out every canvas now (the system does this itself each frame).
    void Layout();
    // The screen canvases' draw list for this frame; built on the first call after the frame's hooks ran.
    const DrawList& FrameDrawList();
    const std::vector<WorldCanvasDraw>& WorldCanvasDrawLists();
    // Builds the draw lists again (after changing widgets outside the frame).
    void RebuildDrawLists();

    // The topmost widget on a screen canvas that stops a pointer at this point (pixels, y up), or null.
    Widget* WidgetAt(Vec2 screen);
    // The centre of the widget at an object path, in screen pixels, when it is on screen. "path#n" names
    // row n of an open drop-down.
    std::optional<Vec2> WidgetCentre(const std::string& path);
    TextInput* FocusedTextInput() const;

    void SampleInput() override;
    void OnSceneUnloading(Scene&) override;

private:
    struct CanvasLayout;
    struct Frame;
    void LayoutObject(SceneObject& o, const Frame& parent, bool visible);
    void BeforeLayout();
    WidgetPart* ControlAt(Vec2 screen, bool& blocked);
    void HandlePointers();
    void HandleTextEntry();
    void Focus(TextInput* input);
    void Build();
    void DrawCanvas(CanvasLayout& c, DrawList& list, float flipHeight);

    Runtime& runtime_;
    uint32_t nextTextureId_ = 1;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<SpriteLibrary> sprites_;
    std::vector<CanvasLayout> canvases_;
    DrawList screenList_;
    std::vector<WorldCanvasDraw> worldLists_;
    uint64_t builtFrame_ = ~0ull;
    uint64_t layoutPass_ = 0;
    std::unordered_set<WidgetPart*> visited_;  // parts whose BeforeLayout ran this pass
    std::map<long long, Handle<WidgetPart>> captures_;
    struct RowPress {
        Handle<Dropdown> dropdown;
        int row = -1;
    };
    std::map<long long, RowPress> rowPresses_;
    std::map<long long, bool> swallowed_;  // pointers that only closed a drop-down
    Handle<TextInput> focused_;
    Handle<Dropdown> openDropdown_;
};

}  // namespace engine::ui
