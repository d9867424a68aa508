/*
 * Lays out the scene's canvases, turns touches and typed text into calls on controls, and builds
 * the draw lists. LayoutObject fills canvases_ with widgets in draw order; drawing reads each list
 * from its start and hit testing from its end, so the widget drawn last is asked first.
 * SampleInput lays out before it handles input, and Build lays out again because handlers may have
 * changed the scene. A finger's press is remembered by touch id until it ends, so its later phases
 * go to whatever took the press.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetDrawContext.h"
#include "engine/ui/WidgetPart.h"

#ifndef STRIKEFEED_UI_FONT_DIR
#define STRIKEFEED_UI_FONT_DIR ""
#endif

namespace engine::ui {

struct UiSystem::CanvasLayout {
    Canvas* canvas = nullptr;
    size_t order = 0;              // hierarchy order, to keep equal sort orders stable
    std::vector<Widget*> widgets;  // in draw order
};

// What a parent hands down the layout walk: its rectangle in its own units, the matrix from those
// units to the canvas target, and the canvas and widget it belongs to. The defaults, with canvas
// at -1, mean no canvas yet.
struct UiSystem::Frame {
    Mat3 toScreen{1};
    Vec2 lo{0}, hi{0};
    float pixelScale = 1;
    int canvas = -1;  // index in canvases_
    bool screen = true;
    Widget* widget = nullptr;
};

namespace {

Mat3 Translate2(Vec2 t) {
    Mat3 m(1);
    m[2] = Vec3(t, 1);
    return m;
}
// Scales first, then rotates, with the axes stored as columns. At 90 degrees and scale (2, 1) the
// x axis (1, 0) becomes (0, 2).
Mat3 RotateScale2(float degrees, Vec2 s) {
    float r = degrees * kDegToRad, c = std::cos(r), sn = std::sin(r);
    Mat3 m(1);
    m[0] = Vec3(c * s.x, sn * s.x, 0);
    m[1] = Vec3(-sn * s.y, c * s.y, 0);
    return m;
}

// Takes a shared pointer from the component itself, so the component must already be owned by one.
// Null gives an empty handle.
template <class T>
Handle<T> HandleOf(T* c) {
    if (!c) return {};
    return Handle<T>(std::static_pointer_cast<T>(c->shared_from_this()));
}

std::vector<std::string> FontDirs(const Runtime& rt) {
    std::vector<std::string> dirs;
    if (std::string(STRIKEFEED_UI_FONT_DIR).size()) dirs.push_back(STRIKEFEED_UI_FONT_DIR);
    if (!rt.Options().contentDir.empty()) dirs.push_back(rt.Options().contentDir + "/fonts");
    dirs.push_back("/usr/share/fonts/truetype/dejavu");
    return dirs;
}

}  // namespace

UiSystem::UiSystem(Runtime& runtime) : runtime_(runtime) {
    // Fonts and sprites draw ids from one counter, so a glyph page and a sprite never share an id.
    fonts_ = std::make_unique<FontLibrary>(FontDirs(runtime), &nextTextureId_);
    sprites_ = std::make_unique<SpriteLibrary>(&nextTextureId_);
}

UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Of(Runtime& runtime) {
    return runtime.GetSystem<UiSystem>();
}

input::InputSystem* UiSystem::Input() const {
    return input::InputSystem::Of(runtime_);
}

Vec2 UiSystem::ScreenSize() const {
    if (auto* in = Input()) return in->ScreenSize();
    return Vec2(1920, 1080);
}

// ---- layout ----

void UiSystem::BeforeLayout() {
    Scene& scene = runtime_.GetScene();
    // A part may switch objects on or off, so the list is copied; parts that came on meanwhile get their
    // turn in a further round.
    visited_.clear();
    for (size_t round = 0; round < 8; ++round) {
        std::vector<WidgetPart*> parts = scene.ComponentsOfType<WidgetPart>();
        bool ran = false;
        for (WidgetPart* p : parts) {
            if (!visited_.insert(p).second) continue;
            if (!p->IsActiveAndEnabled()) continue;
            p->BeforeLayout(*this);
            ran = true;
        }
        // A round that ran nothing ends the loop. Each part runs at most once per layout, and the
        // limit of eight bounds chains of parts that switch on others.
        if (!ran) break;
    }
}

void UiSystem::Layout() {
    BeforeLayout();
    Scene& scene = runtime_.GetScene();
    // LayoutObject stamps the widgets it reaches with this number, which is how the sweep at the
    // end finds those it did not reach.
    ++layoutPass_;
    canvases_.clear();
    // Only the canvases' subtrees hold widgets to lay out: each outermost canvas, in hierarchy order
    // (nested canvases start afresh and are reached through their outer one).
    std::vector<std::pair<std::vector<int>, SceneObject*>> tops;
    for (Canvas* canvas : scene.ComponentsOfType<Canvas>()) {
        SceneObject& o = canvas->Object();
        bool nested = false;
        for (SceneObject* up = o.Parent(); up && !nested; up = up->Parent())
            nested = up->Get<Canvas>() != nullptr;
        if (nested) continue;
        // The sibling indices from the root down to the canvas. Compared element by element they
        // give hierarchy order: {0} comes before {0, 2}, which comes before {1}.
        std::vector<int> order;
        for (SceneObject* at = &o; at; at = at->Parent())
            order.push_back(at->SiblingIndex());
        std::reverse(order.begin(), order.end());
        tops.push_back({std::move(order), &o});
    }
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());  // two canvases on one object
    Frame none;
    for (auto& [order, o] : tops)
        LayoutObject(*o, none, true);
    // A widget that left every canvas since the last pass is no longer laid out.
    for (Widget* w : scene.ComponentsOfType<Widget>())
        if (w->layoutPass_ != layoutPass_) w->laidOut_ = false;
}

// Places one object and then its children, parents first and siblings in order, which is also the
// draw order. An inactive object hides its whole subtree, while a disabled widget drops out alone:
// its children are laid out against the frame above it.
void UiSystem::LayoutObject(SceneObject& o, const Frame& parent, bool visible) {
    visible = visible && o.ActiveSelf();
    Frame f = parent;
    Canvas* canvas = nullptr;
    Widget* w = nullptr;
    // By the registered type rather than a cast per component: neither is ever derived from.
    static const TypeInfo& canvasType = TypeOf<Canvas>();
    static const TypeInfo& widgetType = TypeOf<Widget>();
    for (auto& c : o.Components()) {
        if (!canvas && &c->Type() == &canvasType) canvas = static_cast<Canvas*>(c.get());
        if (!w && &c->Type() == &widgetType) w = static_cast<Widget*>(c.get());
    }
    if (w) w->layoutPass_ = layoutPass_;
    if (canvas && visible && canvas->Enabled()) {
        // A canvas starts from a fresh frame, so a nested one takes nothing from the widgets
        // around it.
        f = Frame{};
        f.screen = !canvas->worldSpace;
        if (f.screen) {
            Vec2 screen = ScreenSize();
            float s = canvas->ScaleFactor(screen);
            // The canvas rectangle is in reference units. A 1920 x 1080 screen with factor 2 gives
            // a 960 x 540 rectangle, and toScreen multiplies by 2 to get back to pixels.
            f.toScreen = RotateScale2(0, Vec2(s));
            f.hi = screen / s;
            f.pixelScale = s;
        } else {
            f.hi = canvas->size;
        }
        canvases_.push_back(CanvasLayout{canvas, canvases_.size(), {}});
        // An index rather than a pointer, since a nested canvas can grow canvases_ during the walk
        // and move its elements.
        f.canvas = static_cast<int>(canvases_.size()) - 1;
        if (w) {
            // A widget on the canvas object is the canvas rectangle itself.
            w->laidOut_ = true;
            w->screenSpace_ = f.screen;
            w->canvas_ = canvas;
            w->parentWidget_ = nullptr;
            w->localMin_ = f.lo;
            w->localMax_ = f.hi;
            w->toScreen_ = w->parentToScreen_ = f.toScreen;
            w->anchorReference_ = Vec2(0);
            w->pixelScale_ = f.pixelScale;
            canvases_[f.canvas].widgets.push_back(w);
            f.widget = w;
        }
    } else if (w) {
        if (!visible || parent.canvas < 0 || !w->Enabled()) {
            w->laidOut_ = false;
        } else {
            // Size is added to the span between the anchors. With a parent from 0 to 200, anchors
            // 0.25 and 0.75 and size -20, the anchors lie at 50 and 150 and the widget is 80 wide;
            // with pivot 0.5 and position 10 its pivot lands at 110.
            Vec2 span = parent.hi - parent.lo;
            Vec2 aMin = parent.lo + span * w->anchorMin, aMax = parent.lo + span * w->anchorMax;
            Vec2 size = (aMax - aMin) + w->size;
            Vec2 reference = aMin + (aMax - aMin) * w->pivot;
            Vec2 pivotAt = reference + w->position;
            Vec3 scale = o.LocalScale();
            float angle = EulerFromQuat(o.LocalRotation()).z;
            w->laidOut_ = true;
            w->screenSpace_ = parent.screen;
            w->canvas_ = canvases_[parent.canvas].canvas;
            w->parentWidget_ = parent.widget;
            // The local origin is the pivot, so an 80 wide widget with pivot 0.5 runs from -40 to
            // 40 and turns and scales about that point.
            w->localMin_ = -w->pivot * size;
            w->localMax_ = (Vec2(1) - w->pivot) * size;
            w->parentToScreen_ = parent.toScreen;
            w->anchorReference_ = reference;
            w->toScreen_ =
                parent.toScreen * Translate2(pivotAt) * RotateScale2(angle, Vec2(scale.x, scale.y));
            // Follows the x scale alone; the absolute value keeps it from going negative on a
            // mirrored widget.
            w->pixelScale_ = parent.pixelScale * std::fabs(scale.x);
            canvases_[parent.canvas].widgets.push_back(w);
            f.toScreen = w->toScreen_;
            f.lo = w->localMin_;
            f.hi = w->localMax_;
            f.pixelScale = w->pixelScale_;
            f.widget = w;
        }
    }
    for (auto& ch : o.Children())
        LayoutObject(*ch, f, visible);
}

// ---- hit testing ----

Widget* UiSystem::WidgetAt(Vec2 screen) {
    std::vector<CanvasLayout*> order;
    for (auto& c : canvases_)
        if (!c.canvas->worldSpace) order.push_back(&c);
    // Topmost canvas first: the higher sort order wins, and among equals the one later in the
    // hierarchy, the reverse of the order Build draws them in.
    std::stable_sort(order.begin(), order.end(), [](const CanvasLayout* a, const CanvasLayout* b) {
        return a->canvas->sortOrder > b->canvas->sortOrder ||
               (a->canvas->sortOrder == b->canvas->sortOrder && a->order > b->order);
    });
    for (CanvasLayout* c : order)
        for (auto it = c->widgets.rbegin(); it != c->widgets.rend(); ++it) {
            Widget* w = *it;
            const bool inside = w->ContainsScreenPoint(screen);
            // A part that covers its canvas stops the search wherever the point is, so widgets
            // earlier in the draw order and canvases below get nothing. Only widgets placed by the
            // last layout are in these lists, so a hidden window does not block.
            for (auto& comp : w->Object().Components())
                if (auto* p = dynamic_cast<WidgetPart*>(comp.get());
                    p && p->Enabled() && ((inside && p->BlocksPointer()) || p->CoversCanvas()))
                    return w;
        }
    return nullptr;
}

WidgetPart* UiSystem::ControlAt(Vec2 screen, bool& blocked) {
    Widget* hit = WidgetAt(screen);
    blocked = hit != nullptr;
    // Climbs from the widget hit, so a touch on a label inside a button reaches the button. The
    // nearest enabled control decides: if it is not interactable the answer is null, rather than a
    // control further out. The canvas object itself is still searched before the climb stops.
    for (SceneObject* o = hit ? &hit->Object() : nullptr; o; o = o->Parent()) {
        for (auto& comp : o->Components())
            if (auto* p = dynamic_cast<WidgetPart*>(comp.get()); p && p->Enabled() && p->IsControl())
                return p->IsInteractable() ? p : nullptr;
        if (o->Get<Canvas>()) break;
    }
    return nullptr;
}

std::optional<Vec2> UiSystem::WidgetCentre(const std::string& path) {
    // The caller may have changed the scene since the last pass, so the positions are refreshed
    // first.
    Layout();
    std::string objectPath = path;
    int row = -1;
    // A trailing number picks a row of an open drop-down: "Menu/List#2" finds the object
    // "Menu/List" and its row 2, counted from 0. Without a '#' the row stays -1 and the widget's
    // own centre is returned.
    if (size_t hash = path.rfind('#'); hash != std::string::npos) {
        objectPath = path.substr(0, hash);
        row = std::atoi(path.c_str() + hash + 1);
    }
    SceneObject* o = runtime_.GetScene().Find(objectPath);
    if (!o) return std::nullopt;
    Widget* w = o->Get<Widget>();
    if (!w || !w->OnScreen()) return std::nullopt;
    if (row >= 0) {
        auto* dd = o->Get<Dropdown>();
        if (!dd || !dd->IsOpen() || row >= static_cast<int>(dd->options.size())) return std::nullopt;
        return w->LocalToScreen(dd->ItemCentre(row));
    }
    return w->ScreenCentre();
}

// ---- pointers and text ----

TextInput* UiSystem::FocusedTextInput() const {
    return focused_.Get();
}

void UiSystem::Focus(TextInput* field) {
    TextInput* current = focused_.Get();
    if (current == field) return;
    // The old field finishes its edit before the handle moves on. Going straight from one field to
    // another starts text entry again without a stop between; only a null field stops it.
    if (current) current->EndEdit();
    focused_ = HandleOf(field);
    auto* in = Input();
    if (field) {
        Widget* w = field->GetWidget();
        if (in) in->StartTextInput(w ? w->ScreenRect() : Vec4(0));
    } else if (in) {
        in->StopTextInput();
    }
}

// On Began a touch is claimed by a drop-down row, swallowed by closing a list, or captured by a
// control; a touch that meets none of these is ignored in its later phases.
void UiSystem::HandlePointers() {
    auto* in = Input();
    if (!in) return;
    for (const input::Touch& t : in->Touches()) {
        PointerEvent ev{t.id, t.position, Vec2(0)};
        auto localFor = [&](WidgetPart* p) {
            PointerEvent e = ev;
            if (Widget* w = p->GetWidget()) e.local = w->ScreenToLocal(t.position);
            return e;
        };
        if (t.phase == input::TouchPhase::Began) {
            // An open list takes the touch first: a row, the drop-down itself, or anywhere else to close.
            if (Dropdown* dd = openDropdown_.Get(); dd && dd->IsOpen() && dd->IsActiveAndEnabled()) {
                Widget* dw = dd->GetWidget();
                int row = dw ? dd->ItemAt(dw->ScreenToLocal(t.position)) : -1;
                if (row >= 0) {
                    // The row is only remembered here; it is chosen on release, if the finger is
                    // still over the same row.
                    rowPresses_[t.id] = RowPress{openDropdown_, row};
                    continue;
                }
                if (!dw || !dw->ContainsScreenPoint(t.position)) {
                    dd->Hide();
                    // The touch that closes a list does nothing else, so the rest of it must not
                    // reach the control underneath. A press on the drop-down's own widget falls
                    // through to the ordinary handling below.
                    swallowed_[t.id] = true;
                    continue;
                }
            }
            bool blocked = false;
            WidgetPart* control = ControlAt(t.position, blocked);
            // Pressing anything but the focused field ends its edit, including a press where there
            // is no control.
            if (TextInput* f = focused_.Get(); f && static_cast<WidgetPart*>(f) != control) Focus(nullptr);
            if (!control) continue;
            // From here the control receives this finger's moves even when they leave its widget,
            // which is what lets a slider or stick be dragged past its edge.
            captures_[t.id] = HandleOf(control);
            control->OnPointerDown(localFor(control));
            continue;
        }
        if (rowPresses_.count(t.id) || swallowed_.count(t.id)) {
            if (t.phase == input::TouchPhase::Ended || t.phase == input::TouchPhase::Canceled) {
                auto it = rowPresses_.find(t.id);
                // A cancelled touch chooses nothing but still clears its entries below.
                if (it != rowPresses_.end() && t.phase == input::TouchPhase::Ended) {
                    Dropdown* dd = it->second.dropdown.Get();
                    Widget* dw = dd ? dd->GetWidget() : nullptr;
                    if (dd && dw && dd->ItemAt(dw->ScreenToLocal(t.position)) == it->second.row) {
                        // The list is closed before the value is set.
                        dd->Hide();
                        dd->SetValue(it->second.row);
                    }
                }
                rowPresses_.erase(t.id);
                swallowed_.erase(t.id);
            }
            continue;
        }
        auto it = captures_.find(t.id);
        if (it == captures_.end()) continue;
        WidgetPart* control = it->second.Get();
        if (!control || !control->IsActiveAndEnabled()) {
            captures_.erase(it);
            continue;
        }
        PointerEvent e = localFor(control);
        if (t.phase == input::TouchPhase::Moved) {
            control->OnPointerDrag(e);
        } else if (t.phase == input::TouchPhase::Ended || t.phase == input::TouchPhase::Canceled) {
            Widget* w = control->GetWidget();
            bool over = t.phase == input::TouchPhase::Ended && w && w->ContainsScreenPoint(t.position);
            // Erased before the callbacks, so the iterator is not needed after code that might
            // change captures_.
            captures_.erase(it);
            control->OnPointerUp(e, over);
            // Asked again on release, because the control may have stopped being interactable
            // since the press.
            if (over && control->IsInteractable()) {
                control->OnTap(e);
                // The tap has already begun the edit; Focus records the field and opens text entry
                // for it.
                if (auto* field = dynamic_cast<TextInput*>(control); field && field->Focused()) Focus(field);
                if (auto* dd = dynamic_cast<Dropdown*>(control); dd && dd->IsOpen()) {
                    // Only one list is tracked as open, so opening a second hides the first.
                    if (Dropdown* other = openDropdown_.Get(); other && other != dd) other->Hide();
                    openDropdown_ = HandleOf(dd);
                }
            }
        }
    }
    // Captures whose finger has gone without an end (a scene change, a lost device) are let go.
    for (auto it = captures_.begin(); it != captures_.end();) {
        if (!in->FindTouch(it->first)) {
            if (WidgetPart* p = it->second.Get())
                p->OnPointerUp(PointerEvent{it->first, Vec2(0), Vec2(0)}, false);
            it = captures_.erase(it);
        } else {
            ++it;
        }
    }
}

void UiSystem::HandleTextEntry() {
    TextInput* f = focused_.Get();
    if (!f) return;
    // A field that was hidden, disabled or made non-interactable while being edited loses the
    // focus, which also ends its edit.
    if (!f->IsActiveAndEnabled() || !f->interactable) {
        Focus(nullptr);
        return;
    }
    auto* in = Input();
    if (!in) return;
    // Typed text goes in before Backspace and Return are looked at, so characters arriving in the
    // same frame as Return are part of the finished text.
    if (!in->TextEntered().empty()) f->Type(in->TextEntered());
    if (in->KeyPressed("Backspace")) f->Backspace();
    if (in->KeyPressed("Return") || in->KeyPressed("Keypad Enter")) Focus(nullptr);
}

// The order matters: hit tests read the rectangles Layout sets, a field tapped in this frame can
// take this frame's text, and joysticks update after the pointers that may be dragging them.
void UiSystem::SampleInput() {
    Layout();
    HandlePointers();
    HandleTextEntry();
    // A copy: a joystick's listeners may switch objects on or off.
    std::vector<Joystick*> joysticks = runtime_.GetScene().ComponentsOfType<Joystick>();
    for (Joystick* j : joysticks)
        if (j->Enabled()) j->UpdateFromDevices(*this);
}

void UiSystem::OnSceneUnloading(Scene&) {
    captures_.clear();
    rowPresses_.clear();
    swallowed_.clear();
    // Ends the edit in progress and stops text entry, rather than just dropping the handle.
    Focus(nullptr);
    openDropdown_.Reset();
    // The layouts hold raw pointers to the scene's canvases and widgets, so they must not outlive
    // it.
    canvases_.clear();
}

// ---- drawing ----

void UiSystem::DrawCanvas(CanvasLayout& c, DrawList& list, float flipHeight) {
    WidgetDrawContext ctx(*this, list, flipHeight);
    // The tints of all enabled parts on the object are multiplied before any of them draws, so a
    // disabled Toggle also dims an image that comes ahead of it in the component list.
    auto tintOf = [](const Widget& w) {
        Vec4 tint(1);
        for (auto& comp : w.Object().Components())
            if (auto* p = dynamic_cast<WidgetPart*>(comp.get()); p && p->Enabled()) tint *= p->Tint();
        return tint;
    };
    for (Widget* w : c.widgets) {
        ctx.SetWidget(w, tintOf(*w));
        for (auto& comp : w->Object().Components())
            if (auto* p = dynamic_cast<WidgetPart*>(comp.get()); p && p->Enabled()) p->Draw(ctx);
    }
    // A second pass over the whole canvas puts overlays above its widgets, whatever their place in
    // the hierarchy. They are drawn without the widget's tint.
    for (Widget* w : c.widgets) {
        ctx.SetWidget(w, Vec4(1));
        for (auto& comp : w->Object().Components())
            if (auto* p = dynamic_cast<WidgetPart*>(comp.get()); p && p->Enabled()) p->DrawOverlay(ctx);
    }
}

void UiSystem::Build() {
    Layout();
    screenList_.Clear();
    worldLists_.clear();
    std::vector<CanvasLayout*> screens;
    for (auto& c : canvases_) {
        if (c.canvas->worldSpace) {
            WorldCanvasDraw d;
            d.canvas = c.canvas;
            d.world = c.canvas->WorldMatrix();
            d.sortOrder = c.canvas->sortOrder;
            // A world canvas passes its own height as the flip height, while screen canvases pass
            // the screen's, and each world canvas keeps a separate list with its own matrix.
            DrawCanvas(c, d.list, c.canvas->size.y);
            worldLists_.push_back(std::move(d));
        } else {
            screens.push_back(&c);
        }
    }
    // Lowest sort order first, so higher canvases are painted over it; the stable sort keeps equal
    // ones in hierarchy order.
    std::stable_sort(screens.begin(), screens.end(), [](const CanvasLayout* a, const CanvasLayout* b) {
        return a->canvas->sortOrder < b->canvas->sortOrder;
    });
    for (CanvasLayout* c : screens)
        DrawCanvas(*c, screenList_, ScreenSize().y);
    // Lets the two getters below share one build per frame, whichever is called first.
    builtFrame_ = runtime_.time.frameCount;
}

// Builds even when this frame's lists exist, for changes made after they were first asked for.
void UiSystem::RebuildDrawLists() {
    Build();
}

const DrawList& UiSystem::FrameDrawList() {
    if (builtFrame_ != runtime_.time.frameCount) Build();
    return screenList_;
}

const std::vector<WorldCanvasDraw>& UiSystem::WorldCanvasDrawLists() {
    if (builtFrame_ != runtime_.time.frameCount) Build();
    return worldLists_;
}

}  // namespace engine::ui
