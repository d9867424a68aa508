/*
 * Gathers input from SDL, a timeline and injected events, and turns it into per-frame state that
 * the query methods read. SampleInput must run once a frame before the queries: it clears what
 * lasts one frame, polls SDL, adds the timeline entries now due and applies the queue in order.
 * Most SDL events are queued as InputEvents, while controller axes change the sticks at once. What
 * must not show in the current frame, such as the end of a touch that has just begun, waits in
 * nextFrame_ and is applied first in the next one.
 */
#include "engine/input/InputSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/KeyNames.h"
#include "engine/prefs/PreferenceSystem.h"

namespace engine::input {

// One open device, with either controller or joystick set. The struct has no destructor and is
// copied into controllers_, so the handles are closed by hand: in CloseDevice, in ~InputSystem,
// and in OpenDevice when the device is already listed.
struct InputSystem::Controller {
    int instanceId = -1;
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;  // set when the device is a plain joystick (RC transmitter)
    std::string name;
    std::vector<float> axes;  // raw readings, as they last arrived
    std::optional<DeviceSetup> setup;
    std::string setupProblem;
};

namespace {
constexpr int kMouseButtons = 5;

// Maps SDL's button numbers to indices into the mouse tables, which have kMouseButtons entries; -1
// tells the caller to drop the event.
int MouseButtonFromSdl(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

// The negative side of the 16-bit range is one step longer: -32768 / 32767 is about -1.00003,
// which the clamp brings back to -1.
float AxisFromSdl(int16_t v) {
    return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
}
}  // namespace

InputSystem::InputSystem(Runtime& runtime, InputSettings settings)
    : runtime_(runtime),
      settings_(settings),
      held_(KeyCount(), false),
      pressed_(KeyCount(), false),
      released_(KeyCount(), false),
      screenSize_(settings.headlessScreenSize) {}

InputSystem::~InputSystem() {
    for (auto& c : controllers_) {
        if (c.controller) SDL_GameControllerClose(c.controller);
        if (c.joystick) SDL_JoystickClose(c.joystick);
    }
}

InputSystem* InputSystem::Of(Runtime& runtime) {
    return runtime.GetSystem<InputSystem>();
}

// ---- queries ----

bool InputSystem::KeyBit(const std::vector<bool>& table, std::string_view key) const {
    // A name that gives 0, a negative number or a key beyond the table reads as false, so callers
    // need not check their key names.
    int k = KeyFromName(key);
    return k > 0 && k < static_cast<int>(table.size()) && table[k];
}
bool InputSystem::KeyHeld(std::string_view key) const {
    return KeyBit(held_, key);
}
bool InputSystem::KeyPressed(std::string_view key) const {
    return KeyBit(pressed_, key);
}
bool InputSystem::KeyReleased(std::string_view key) const {
    return KeyBit(released_, key);
}
bool InputSystem::AnyKeyHeld() const {
    return std::find(held_.begin(), held_.end(), true) != held_.end();
}

float InputSystem::Axis(std::string_view name) const {
    // Each held key adds a full step: A with D gives 0, while A with Left gives -2, clamped to -1.
    auto keys = [&](std::initializer_list<const char*> neg, std::initializer_list<const char*> pos) {
        float v = 0;
        for (const char* k : neg)
            if (KeyHeld(k)) v -= 1;
        for (const char* k : pos)
            if (KeyHeld(k)) v += 1;
        return std::clamp(v, -1.0f, 1.0f);
    };
    // The stronger of keys and stick wins, so a resting controller never masks the keyboard.
    auto blend = [](float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; };
    if (name == "Horizontal") return blend(keys({"A", "Left"}, {"D", "Right"}), ControllerStick(0).x);
    if (name == "Vertical") return blend(keys({"S", "Down"}, {"W", "Up"}), ControllerStick(0).y);
    // Mouse and wheel axes carry this frame's motion and are not clamped to [-1, 1]; one wheel
    // step of 1 reads as 0.1.
    if (name == "Mouse X") return mouseDelta_.x * settings_.mouseAxisScale;
    if (name == "Mouse Y") return mouseDelta_.y * settings_.mouseAxisScale;
    if (name == "Mouse ScrollWheel") return scroll_.y * 0.1f;
    return 0;
}

bool InputSystem::MouseHeld(int button) const {
    return button >= 0 && button < kMouseButtons && mouseHeld_[button];
}
bool InputSystem::MousePressed(int button) const {
    return button >= 0 && button < kMouseButtons && mousePressed_[button];
}
bool InputSystem::MouseReleased(int button) const {
    return button >= 0 && button < kMouseButtons && mouseReleased_[button];
}

// The wish is stored even before SDL is ready; PumpSdl applies it once the window exists. The same
// holds for SetCursorVisible.
void InputSystem::SetCursorLocked(bool locked) {
    cursorLocked_ = locked;
    if (sdlReady_) SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
}

void InputSystem::SetCursorVisible(bool visible) {
    cursorVisible_ = visible;
    if (sdlReady_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// The pointer leads into touches_ and should not be kept past the frame, as BeginFrame removes
// touches that have ended.
const Touch* InputSystem::FindTouch(long long id) const {
    for (auto& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}
Touch* InputSystem::Find(long long id) {
    for (auto& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

// A size with a zero or negative side is ignored, so the last usable size stays in force for the
// coordinate conversions.
void InputSystem::SetScreenSize(Vec2 pixels) {
    if (pixels.x > 0 && pixels.y > 0) screenSize_ = pixels;
}

Vec2 InputSystem::ControllerStick(int stick) const {
    if (stick < 0 || stick > 1) return Vec2(0);
    Vec2 v = sticks_[stick];
    // Values from a device's own set-up are passed on without the general dead zone.
    if (sticksCalibrated_) return v;
    // The dead zone is round and cuts without rescaling: with 0.2, (0.1, 0.1) has length 0.14 and
    // reads as zero, while (0.15, 0.15) has length 0.21 and passes unchanged.
    return glm::length(v) < settings_.controllerDeadZone ? Vec2(0) : v;
}

bool InputSystem::ControllerButtonHeld(std::string_view button) const {
    auto it = controllerButtons_.find(button);
    return it != controllerButtons_.end() && it->second;
}

void InputSystem::SetJoystickAxisMapping(int stick, JoystickAxisMapping mapping) {
    if (stick >= 0 && stick <= 1) axisMapping_[stick] = mapping;
}

std::vector<InputSystem::DeviceInfo> InputSystem::Devices() const {
    std::vector<DeviceInfo> out;
    out.reserve(controllers_.size());
    for (const Controller& c : controllers_)
        out.push_back({c.instanceId, c.name, c.controller != nullptr, c.axes, c.setup, c.setupProblem});
    return out;
}

// Every connected device with this name gets the set-up. The sticks are computed again from the
// stored readings at once, so the change shows without waiting for an axis to move.
void InputSystem::SetDeviceSetup(const std::string& deviceName, std::optional<DeviceSetup> setup) {
    for (Controller& c : controllers_)
        if (c.name == deviceName) {
            c.setup = setup;
            c.setupProblem.clear();
            if (c.setup)
                ApplySetup(c);
            else
                ApplyBuiltInMapping(c);
        }
}

void InputSystem::ApplyBuiltInMapping(const Controller& device) {
    // The sticks as the built-in mapping reads the device's axes now, so a stick held still does not keep
    // the values of a set-up just taken away.
    auto axis = [&](int a) {
        // An axis the device does not have reads as 0, so a mapping may name more axes than are
        // present.
        return a >= 0 && a < static_cast<int>(device.axes.size()) ? device.axes[a] : 0.0f;
    };
    if (device.controller) {
        // SDL counts a stick's y downwards and the stick values here count it upwards, hence the
        // minus signs.
        SetStickValue(0, Vec2(axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)));
        SetStickValue(1, Vec2(axis(SDL_CONTROLLER_AXIS_RIGHTX), -axis(SDL_CONTROLLER_AXIS_RIGHTY)));
    } else {
        for (int s = 0; s < 2; ++s) {
            const JoystickAxisMapping& m = axisMapping_[s];
            SetStickValue(s, Vec2(m.invertX ? -axis(m.axisX) : axis(m.axisX),
                                  m.invertY ? -axis(m.axisY) : axis(m.axisY)));
        }
    }
    // Brings the dead zone in ControllerStick back into force.
    sticksCalibrated_ = false;
}

InputSystem::Controller* InputSystem::FindDevice(int instanceId) {
    for (Controller& c : controllers_)
        if (c.instanceId == instanceId) return &c;
    return nullptr;
}

// The device must have a set-up, as it is dereferenced unchecked. All channels are read from the
// full set of axes, so device.axes has to be updated before the call. Yaw and throttle go to stick
// 0, roll and pitch to stick 1.
void InputSystem::ApplySetup(const Controller& device) {
    const auto ch = ReadChannels(*device.setup, device.axes);
    auto at = [&](Channel c) { return ch[static_cast<int>(c)]; };
    SetStickValue(0, Vec2(at(Channel::Yaw), at(Channel::Throttle)));
    SetStickValue(1, Vec2(at(Channel::Roll), at(Channel::Pitch)));
    sticksCalibrated_ = true;
}

void InputSystem::StartTextInput(Vec4 area) {
    textInputActive_ = true;
    if (sdlReady_) {
        // The area has its origin at the bottom left, SDL's rectangle at the top left. On a screen
        // 720 high, y 100 with height 40 gives a top edge of 720 - 100 - 40 = 580.
        SDL_Rect r{static_cast<int>(area.x), static_cast<int>(screenSize_.y - area.y - area.w),
                   static_cast<int>(area.z), static_cast<int>(area.w)};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
    }
}

void InputSystem::StopTextInput() {
    textInputActive_ = false;
    if (sdlReady_) SDL_StopTextInput();
}

// An empty result means that no script holds this joystick, which differs from one held at its
// centre, (0, 0).
std::optional<Vec2> InputSystem::ScriptedJoystick(const std::string& path) const {
    auto it = scriptedSticks_.find(path);
    if (it == scriptedSticks_.end()) return std::nullopt;
    return it->second;
}

// ---- feeding ----

void InputSystem::Inject(const InputEvent& event) {
    queue_.push_back(event);
}

void InputSystem::SetWindowEventHandler(std::function<void(const SDL_Event&)> handler) {
    windowHandler_ = std::move(handler);
}

void InputSystem::SetFocusLostHandler(std::function<void()> handler) {
    focusLostHandler_ = std::move(handler);
}

void InputSystem::AttachWindow(SDL_Window* window) {
    window_ = window;
    if (!window_) return;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    // SDL gives mouse positions in window units, while screenSize_ is in pixels. A window of
    // 1280x720 units drawn at 2560x1440 pixels needs both sizes, from which FromWindow gets its
    // factor of 2.
    windowPoints_ = Vec2(w, h);
    // Without a usable drawable size one unit is taken as one pixel.
    if (pw <= 0 || ph <= 0) pw = w, ph = h;
    SetScreenSize(Vec2(pw, ph));
}

void InputSystem::SetWidgetLocator(std::function<std::optional<Vec2>(const std::string&)> locator) {
    widgetLocator_ = std::move(locator);
}

std::optional<Vec2> InputSystem::LocateWidget(const std::string& path) const {
    if (!widgetLocator_) return std::nullopt;
    return widgetLocator_(path);
}

void InputSystem::SetFrameInputObserver(std::function<void(const std::vector<TimelineEntry>&)> observer) {
    frameObserver_ = std::move(observer);
}

// Affects only what HandleSdlEvent takes from keys, mouse, touch, text and controllers. SDL is
// still polled, so window events, quitting and device changes go on, and the timeline and injected
// events still play.
void InputSystem::SetLiveInputBlocked(bool blocked) {
    liveInputBlocked_ = blocked;
}

// Lets go of everything silently: no key or button reads as released and no touch passes through
// the Ended phase. The timeline and its cursor stay as they are.
void InputSystem::ReleaseAll() {
    std::fill(held_.begin(), held_.end(), false);
    std::fill(pressed_.begin(), pressed_.end(), false);
    std::fill(released_.begin(), released_.end(), false);
    for (int b = 0; b < kMouseButtons; ++b)
        mouseHeld_[b] = mousePressed_[b] = mouseReleased_[b] = false;
    touches_.clear();
    sticks_[0] = sticks_[1] = Vec2(0);
    controllerButtons_.clear();
    scriptedSticks_.clear();
    // Waiting events go too, as a queued press would otherwise put a key down again in the next
    // frame.
    queue_.clear();
    nextFrame_.clear();
}

// Starts from the first entry. Entries must be in order of time, because PlayTimeline stops at the
// first one that is not due; entries already in the past all play in the next frame.
void InputSystem::SetTimeline(InputTimeline timeline) {
    timeline_ = std::move(timeline);
    timelineCursor_ = 0;
}

// On failure the timeline in use stays, along with its cursor.
bool InputSystem::LoadTimelineFile(const std::string& path, std::vector<ContentError>& errors) {
    auto t = LoadTimeline(path, errors);
    if (!t) return false;
    SetTimeline(std::move(*t));
    return true;
}

// ---- the frame ----

void InputSystem::SampleInput() {
    BeginFrame();
    // Releases held back from last frame go first, so a tap is down for exactly one frame.
    auto events = std::move(nextFrame_);
    // Emptied before the events are applied, because PlayTimeline and Apply fill it anew for the
    // frame after this one.
    nextFrame_.clear();
    frameInput_.clear();
    // Taken before PumpSdl, since axis events change sticks_ directly and leave nothing in queue_
    // for the observer.
    Vec2 sticksBefore[2] = {sticks_[0], sticks_[1]};
    PumpSdl();
    if (frameObserver_) {
        // SDL moves the sticks at once; a recording notes their new values ahead of this frame's events.
        for (int s = 0; s < 2; ++s)
            if (sticks_[s] != sticksBefore[s]) {
                TimelineEntry entry;
                entry.time = runtime_.time.unscaledTime;
                entry.event.kind = InputEventKind::ControllerStick;
                entry.event.stick = s;
                entry.event.value = sticks_[s];
                frameInput_.push_back(entry);
            }
        // Copied before PlayTimeline adds to queue_; it reports its own entries together with
        // their release flag, so a later copy would list them twice.
        for (const InputEvent& e : queue_)
            frameInput_.push_back({runtime_.time.unscaledTime, e, false});
    }
    PlayTimeline();
    if (frameObserver_) frameObserver_(frameInput_);
    // The held-back events are not reported to the observer: playing the reported ones produces
    // them again.
    events.insert(events.end(), queue_.begin(), queue_.end());
    queue_.clear();
    // Apply may add to nextFrame_, which is a separate container by now, so the loop is not
    // disturbed.
    for (auto& e : events)
        Apply(e);
}

// Clears only what lasts one frame; held keys, held buttons and the pointer position carry over.
void InputSystem::BeginFrame() {
    std::fill(pressed_.begin(), pressed_.end(), false);
    std::fill(released_.begin(), released_.end(), false);
    for (int b = 0; b < kMouseButtons; ++b)
        mousePressed_[b] = mouseReleased_[b] = false;
    mouseDelta_ = Vec2(0);
    scroll_ = Vec2(0);
    textEntered_.clear();
    // Touches that ended in the last frame go now, so callers had that frame to see the Ended or
    // Canceled phase.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        // Also turns Began into Stationary, which is what lets a held-back TouchEnd go through
        // later in this frame.
        t.phase = TouchPhase::Stationary;
        t.delta = Vec2(0);
    }
}

// SDL devices are set up lazily, in the first frame that finds SDL's video running. A headless run
// returns before any SDL call.
void InputSystem::PumpSdl() {
    if (runtime_.Options().headless) return;
    if (!sdlReady_) {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;  // no window yet
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0)
            log::Warning(std::string("game controllers are unavailable: ") + SDL_GetError());
        // Set even when controllers are unavailable, so the start-up is not tried again every
        // frame. It must precede the cursor calls, which reach SDL only when this is true.
        sdlReady_ = true;
        if (!window_) AttachWindow(SDL_GL_GetCurrentWindow());
        SetCursorLocked(cursorLocked_);
        SetCursorVisible(cursorVisible_);
        // Set either way, since SDL may have text input switched on by default.
        if (textInputActive_)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleSdlEvent(e);
}

void InputSystem::PlayTimeline() {
    // The margin absorbs rounding in the clock: an entry at 0.5 still plays when the clock stands
    // at 0.4999999999. Entries that fell between two frames all play in this one, in their order.
    double now = runtime_.time.unscaledTime + 1e-9;
    while (timelineCursor_ < timeline_.entries.size() && timeline_.entries[timelineCursor_].time <= now) {
        const TimelineEntry& entry = timeline_.entries[timelineCursor_++];
        queue_.push_back(entry.event);
        if (frameObserver_)
            frameInput_.push_back({runtime_.time.unscaledTime, entry.event, entry.releaseNextFrame});
        // The copy keeps the key and becomes a KeyUp. Pressed in frame 10, the key reads as held
        // there and as released in frame 11.
        if (entry.releaseNextFrame) {
            InputEvent up = entry.event;
            up.kind = InputEventKind::KeyUp;
            nextFrame_.push_back(up);
        }
    }
}

// Scales window units to pixels and turns y upwards. With a window of 1280x720 units and 2560x1440
// pixels, (100, 50) becomes (200, 1440 - 100) = (200, 1340).
Vec2 InputSystem::FromWindow(float x, float y) const {
    Vec2 scale(1);
    if (windowPoints_.x > 0 && windowPoints_.y > 0) scale = screenSize_ / windowPoints_;
    return Vec2(x * scale.x, screenSize_.y - y * scale.y);
}

// Keeps at most one touch per id. A second down for a finger that is still down counts as a move.
void InputSystem::TouchDown(long long id, Vec2 position) {
    if (Touch* t = Find(id)) {
        if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
            // Up and down again within one frame: report the new press next frame.
            InputEvent again;
            again.kind = InputEventKind::TouchDown;
            again.id = id;
            again.position = position;
            nextFrame_.push_back(again);
            return;
        }
        TouchMove(id, position);
        return;
    }
    touches_.push_back(Touch{id, position, Vec2(0), TouchPhase::Began, position});
}

void InputSystem::TouchMove(long long id, Vec2 position) {
    Touch* t = Find(id);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
    // Moves within a frame add up: from x 10 to 14 to 20 the delta is 10. A touch begun in this
    // frame keeps its Began phase, so its start is not missed.
    t->delta += position - t->position;
    t->position = position;
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

// For a touch begun in frame 5, the end waits until frame 6, where BeginFrame has made it
// Stationary; it then reads as Ended, and frame 7 removes it. An unknown id is ignored.
void InputSystem::TouchEnd(long long id, bool canceled) {
    Touch* t = Find(id);
    if (!t) return;
    if (t->phase == TouchPhase::Began) {
        // Every touch is seen as begun for one whole frame before it ends.
        InputEvent later;
        later.kind = canceled ? InputEventKind::TouchCancel : InputEventKind::TouchUp;
        later.id = id;
        nextFrame_.push_back(later);
        return;
    }
    t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

// Each axis is clamped on its own, so a full diagonal (1, 1), longer than 1, is allowed.
void InputSystem::SetStickValue(int stick, Vec2 value) {
    if (stick < 0 || stick > 1) return;
    sticks_[stick] = glm::clamp(value, Vec2(-1), Vec2(1));
}

void InputSystem::Apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEventKind::KeyDown:
            // A down for a key already held is ignored, so it does not count as a second press.
            if (e.key > 0 && e.key < static_cast<int>(held_.size()) && !held_[e.key]) {
                held_[e.key] = true;
                pressed_[e.key] = true;
            }
            break;
        case InputEventKind::KeyUp:
            // A release counts only for a held key. Down and up within one frame leave the key up,
            // with both pressed and released set.
            if (e.key > 0 && e.key < static_cast<int>(held_.size()) && held_[e.key]) {
                held_[e.key] = false;
                released_[e.key] = true;
            }
            break;
        case InputEventKind::MouseMove:
            if (e.hasPosition) {
                // A scripted move gives only where the pointer went; SDL gives the motion as well.
                mouseDelta_ += e.delta != Vec2(0) ? e.delta : e.position - mousePosition_;
                mousePosition_ = e.position;
            } else {
                // Motion without a position moves the pointer along by the same amount.
                mouseDelta_ += e.delta;
                mousePosition_ += e.delta;
            }
            if (settings_.mouseActsAsTouch && mouseHeld_[0]) TouchMove(kMouseTouchId, mousePosition_);
            break;
        case InputEventKind::MouseButtonDown:
            if (e.button < 0 || e.button >= kMouseButtons) break;
            // The jump to the place of the press is not added to mouseDelta_. The position is set
            // before TouchDown, which uses it for the mouse's own touch.
            if (e.hasPosition) mousePosition_ = e.position;
            if (!mouseHeld_[e.button]) mousePressed_[e.button] = true;
            mouseHeld_[e.button] = true;
            if (e.button == 0 && settings_.mouseActsAsTouch) TouchDown(kMouseTouchId, mousePosition_);
            break;
        case InputEventKind::MouseButtonUp:
            if (e.button < 0 || e.button >= kMouseButtons) break;
            if (e.hasPosition) mousePosition_ = e.position;
            if (mouseHeld_[e.button]) mouseReleased_[e.button] = true;
            mouseHeld_[e.button] = false;
            if (e.button == 0 && settings_.mouseActsAsTouch) TouchEnd(kMouseTouchId, false);
            break;
        case InputEventKind::MouseWheel:
            scroll_ += e.delta;
            break;
        case InputEventKind::TouchDown:
            TouchDown(e.id, e.position);
            break;
        case InputEventKind::TouchMove:
            TouchMove(e.id, e.position);
            break;
        case InputEventKind::TouchUp:
            TouchEnd(e.id, false);
            break;
        case InputEventKind::TouchCancel:
            TouchEnd(e.id, true);
            break;
        case InputEventKind::Tap:
        case InputEventKind::TapWidget: {
            Vec2 at = e.position;
            if (e.kind == InputEventKind::TapWidget) {
                // The widget is looked up when the tap is applied, so its place in this frame
                // counts. If it is not found, the tap is dropped with a warning.
                auto centre = LocateWidget(e.text);
                if (!centre) {
                    log::Warning("input timeline: no visible widget at \"" + e.text + "\" to tap");
                    break;
                }
                at = *centre;
            }
            // Every tap gets a fresh id, so two taps in one frame are separate touches.
            long long id = nextTapId_++;
            TouchDown(id, at);
            TouchEnd(id, false);  // held back to the next frame
            break;
        }
        case InputEventKind::ControllerStick:
            SetStickValue(e.stick, e.value);
            break;
        case InputEventKind::ControllerButtonDown:
            controllerButtons_[e.text] = true;
            break;
        case InputEventKind::ControllerButtonUp:
            controllerButtons_[e.text] = false;
            break;
        case InputEventKind::ScriptedJoystick:
            scriptedSticks_[e.text] = glm::clamp(e.value, Vec2(-1), Vec2(1));
            break;
        case InputEventKind::ReleaseJoystick:
            scriptedSticks_.erase(e.text);
            break;
        case InputEventKind::Text:
            // Appended, since several text events can arrive in one frame.
            textEntered_ += e.text;
            break;
        case InputEventKind::ScreenSize:
            SetScreenSize(e.value);
            break;
        case InputEventKind::Quit:
            runtime_.RequestQuit();
            break;
    }
}

// ---- SDL ----

void InputSystem::OpenDevice(int deviceIndex, bool controller) {
    Controller c;
    if (controller) {
        c.controller = SDL_GameControllerOpen(deviceIndex);
        if (!c.controller) return;
        c.instanceId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.controller));
    } else {
        c.joystick = SDL_JoystickOpen(deviceIndex);
        if (!c.joystick) return;
        c.instanceId = SDL_JoystickInstanceID(c.joystick);
    }
    for (auto& existing : controllers_)
        if (existing.instanceId == c.instanceId) {
            // SDL counts how often a device is opened, so this gives back the extra opening and
            // leaves the listed one usable.
            if (c.controller) SDL_GameControllerClose(c.controller);
            if (c.joystick) SDL_JoystickClose(c.joystick);
            return;
        }
    const char* name = controller ? SDL_GameControllerName(c.controller) : SDL_JoystickName(c.joystick);
    c.name = name ? name : "";
    if (controller) {
        // The readings start from the device's present state, as SDL sends an axis event only on a
        // change and a lever may rest away from its centre.
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
            c.axes.push_back(
                AxisFromSdl(SDL_GameControllerGetAxis(c.controller, static_cast<SDL_GameControllerAxis>(a))));
    } else {
        // SDL returns a negative count on failure, which becomes 0.
        const int count = std::clamp(SDL_JoystickNumAxes(c.joystick), 0, DeviceSetup::kMaxAxes);
        for (int a = 0; a < count; ++a)
            c.axes.push_back(AxisFromSdl(SDL_JoystickGetAxis(c.joystick, a)));
    }
    log::Info(std::string(controller ? "game controller" : "joystick") + " connected: " + c.name);
    // Set-ups are stored by device name, so two devices of the same name share one.
    if (auto* prefs = Preferences(runtime_)) {
        std::string error;
        c.setup = LoadSetup(*prefs, c.name, error);
        c.setupProblem = error;
        if (!error.empty())
            log::Error(c.name + ": " + error + "; the built-in mapping is used until a new set-up is saved");
    }
    controllers_.push_back(c);
    controllerCount_ = static_cast<int>(controllers_.size());
}

// SDL can report the removal of a controller through both its controller and its joystick events;
// the second call finds no entry and closes nothing.
void InputSystem::CloseDevice(int instanceId) {
    for (size_t i = 0; i < controllers_.size(); ++i)
        if (controllers_[i].instanceId == instanceId) {
            if (controllers_[i].controller) SDL_GameControllerClose(controllers_[i].controller);
            if (controllers_[i].joystick) SDL_JoystickClose(controllers_[i].joystick);
            controllers_.erase(controllers_.begin() + static_cast<long>(i));
            break;
        }
    controllerCount_ = static_cast<int>(controllers_.size());
    // With no device left, no axis event would bring the sticks back to the centre.
    if (controllers_.empty()) {
        sticks_[0] = sticks_[1] = Vec2(0);
        sticksCalibrated_ = false;
    }
}

// Cases that end in break fill e, which is queued at the end unless live input is blocked; cases
// that return have been handled on the spot or are ignored.
void InputSystem::HandleSdlEvent(const SDL_Event& ev) {
    InputEvent e;
    switch (ev.type) {
        case SDL_QUIT:
            runtime_.RequestQuit();
            return;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                ev.window.event == SDL_WINDOWEVENT_RESIZED) {
                // The sizes are taken over before windowHandler_ runs, so the handler already
                // finds the new screen size.
                SDL_Window* w = SDL_GetWindowFromID(ev.window.windowID);
                if (w) AttachWindow(w);
            }
            if (windowHandler_) windowHandler_(ev);
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && focusLostHandler_) focusLostHandler_();
            return;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
        case SDL_APP_TERMINATING:
            if (focusLostHandler_) focusLostHandler_();
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL repeats a key that is held down; only its first press is passed on.
            if (ev.key.repeat) return;
            e.kind = ev.type == SDL_KEYDOWN ? InputEventKind::KeyDown : InputEventKind::KeyUp;
            e.key = ev.key.keysym.scancode;
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return;  // the finger events say it already
            e.kind = InputEventKind::MouseMove;
            e.position = FromWindow(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            e.hasPosition = true;
            {
                // Relative motion is scaled like a position, but with no offset, and its y is
                // turned upwards by the sign alone.
                Vec2 scale = windowPoints_.x > 0 ? screenSize_ / windowPoints_ : Vec2(1);
                e.delta = Vec2(ev.motion.xrel * scale.x, -ev.motion.yrel * scale.y);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID) return;
            e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? InputEventKind::MouseButtonDown
                                                    : InputEventKind::MouseButtonUp;
            e.button = MouseButtonFromSdl(ev.button.button);
            if (e.button < 0) return;
            // The press happens where the button went down, even when no motion event came first.
            e.position = FromWindow(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            e.hasPosition = true;
            break;
        case SDL_MOUSEWHEEL: {
            e.kind = InputEventKind::MouseWheel;
            // A flipped wheel direction reports the opposite signs, which this turns back.
            float sign = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            e.delta = Vec2(ev.wheel.x, ev.wheel.y) * sign;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            e.kind = ev.type == SDL_FINGERDOWN ? InputEventKind::TouchDown
                     : ev.type == SDL_FINGERUP ? InputEventKind::TouchUp
                                               : InputEventKind::TouchMove;
            // Mixes the touch device into the id, as finger ids come from the device and two
            // devices could use the same one.
            e.id =
                static_cast<long long>(ev.tfinger.fingerId) * 31 + static_cast<long long>(ev.tfinger.touchId);
            // Finger positions run from 0 to 1 from the top left: y 0.25 on a screen 1080 high
            // becomes 0.75 * 1080 = 810.
            e.position = Vec2(ev.tfinger.x * screenSize_.x, (1.0f - ev.tfinger.y) * screenSize_.y);
            break;
        case SDL_TEXTINPUT:
            e.kind = InputEventKind::Text;
            e.text = ev.text.text;
            break;
        case SDL_CONTROLLERDEVICEADDED:
            OpenDevice(ev.cdevice.which, true);
            return;
        case SDL_JOYDEVICEADDED:
            // SDL announces a game controller as a joystick too; it is left to the controller
            // event, so that it opens with its button and axis names.
            if (!SDL_IsGameController(ev.jdevice.which)) OpenDevice(ev.jdevice.which, false);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_JOYDEVICEREMOVED:
            CloseDevice(ev.type == SDL_JOYDEVICEREMOVED ? ev.jdevice.which : ev.cdevice.which);
            return;
        case SDL_CONTROLLERAXISMOTION: {
            if (liveInputBlocked_) return;
            float v = AxisFromSdl(ev.caxis.value);
            if (Controller* device = FindDevice(ev.caxis.which)) {
                // The raw reading is stored before ApplySetup, which computes all channels from
                // the stored axes.
                if (ev.caxis.axis < device->axes.size()) device->axes[ev.caxis.axis] = v;
                if (device->setup) {
                    ApplySetup(*device);
                    return;
                }
            }
            sticksCalibrated_ = false;
            // Starts from both current sticks, because an event carries one axis and the others
            // must keep their values.
            Vec2 s0 = sticks_[0], s1 = sticks_[1];
            switch (ev.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    s0.x = v;
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    s0.y = -v;
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    s1.x = v;
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    s1.y = -v;
                    break;
                default:
                    return;
            }
            SetStickValue(0, s0);
            SetStickValue(1, s1);
            return;
        }
        case SDL_JOYAXISMOTION: {
            // SDL also sends joystick events for a device opened as a controller; handling both
            // would apply the joystick mapping to it as well.
            bool isController = false;
            for (auto& c : controllers_)
                if (c.instanceId == ev.jaxis.which && c.controller) isController = true;
            if (isController || liveInputBlocked_) return;  // controllers report through their own events
            float v = AxisFromSdl(ev.jaxis.value);
            if (Controller* device = FindDevice(ev.jaxis.which)) {
                if (ev.jaxis.axis < device->axes.size()) device->axes[ev.jaxis.axis] = v;
                if (device->setup) {
                    ApplySetup(*device);
                    return;
                }
            }
            sticksCalibrated_ = false;
            // Both sticks are checked, since a mapping may use the same axis more than once.
            for (int s = 0; s < 2; ++s) {
                const JoystickAxisMapping& m = axisMapping_[s];
                Vec2 value = sticks_[s];
                if (ev.jaxis.axis == m.axisX) value.x = m.invertX ? -v : v;
                if (ev.jaxis.axis == m.axisY) value.y = m.invertY ? -v : v;
                SetStickValue(s, value);
            }
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const char* name = SDL_GameControllerGetStringForButton(
                static_cast<SDL_GameControllerButton>(ev.cbutton.button));
            // A button SDL has no name for is dropped, as button states are kept by name.
            if (!name) return;
            e.kind = ev.type == SDL_CONTROLLERBUTTONDOWN ? InputEventKind::ControllerButtonDown
                                                         : InputEventKind::ControllerButtonUp;
            e.text = name;
            break;
        }
        default:
            return;
    }
    if (liveInputBlocked_) return;
    queue_.push_back(e);
}

}  // namespace engine::input
