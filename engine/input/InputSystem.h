// Keyboard, mouse, touches, game controllers and the screen size, sampled once per frame. Positions are
// screen pixels with the origin at the bottom left and y up (so "up the screen" is positive, as the
// flight and look code expects); the UI's draw list flips to y down for the renderer.
//
// With a window (not headless) the system pumps SDL's events itself in SampleInput; window events are
// handed to the window owner through SetWindowEventHandler, and a quit request ends the run. Headless runs
// never touch SDL: events come from a scripted timeline or from tests calling Inject.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/DeviceSetup.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputTimeline.h"
#include "engine/input/Touch.h"
#include "engine/scene/Runtime.h"

union SDL_Event;
struct SDL_Window;

namespace engine::input {

struct InputSettings {
    // On desktop the left mouse button also acts as a finger (touch id kMouseTouchId).
    bool mouseActsAsTouch = true;
    // "Mouse X" / "Mouse Y" per pixel of mouse movement.
    float mouseAxisScale = 0.1f;
    // Controller stick readings below this magnitude read as zero.
    float controllerDeadZone = 0.15f;
    Vec2 headlessScreenSize{1920, 1080};
};

// Which raw joystick axes (USB RC transmitters and other devices SDL does not know as game controllers)
// feed one of the two sticks.
struct JoystickAxisMapping {
    int axisX = 0;
    int axisY = 1;
    bool invertX = false;
    bool invertY = true;  // devices report up as negative
};

class InputSystem : public System {
public:
    explicit InputSystem(Runtime& runtime, InputSettings settings = {});
    ~InputSystem() override;

    // The input system of a runtime, or null when none is installed.
    static InputSystem* Of(Runtime& runtime);

    // ---- keyboard (names as in KeyNames.h; an unknown name reads as never pressed) ----
    bool KeyHeld(std::string_view key) const;
    bool KeyPressed(std::string_view key) const;   // went down this frame
    bool KeyReleased(std::string_view key) const;  // went up this frame
    bool AnyKeyHeld() const;

    // Named axes in [-1, 1] (mouse axes are unbounded): "Horizontal" (A/D, Left/Right, left controller
    // stick), "Vertical" (S/W, Down/Up, left stick), "Mouse X", "Mouse Y", "Mouse ScrollWheel".
    // Keys give -1, 0 or 1 with no smoothing. Unknown names read 0.
    float Axis(std::string_view name) const;

    // ---- mouse ----
    Vec2 MousePosition() const { return mousePosition_; }
    Vec2 MouseDelta() const { return mouseDelta_; }
    Vec2 Scroll() const { return scroll_; }
    bool MouseHeld(int button) const;
    bool MousePressed(int button) const;
    bool MouseReleased(int button) const;
    // A locked cursor stays in the window and reports relative motion only.
    void SetCursorLocked(bool locked);
    bool CursorLocked() const { return cursorLocked_; }
    void SetCursorVisible(bool visible);
    bool CursorVisible() const { return cursorVisible_; }

    // ---- touches, in the order they began ----
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(index); }
    const std::vector<Touch>& Touches() const { return touches_; }
    const Touch* FindTouch(long long id) const;

    // ---- screen ----
    Vec2 ScreenSize() const { return screenSize_; }
    void SetScreenSize(Vec2 pixels);

    // ---- game controllers ----
    // Stick 0 (left) or 1 (right) of the first controller, in [-1, 1] with y up; zero without one.
    Vec2 ControllerStick(int stick) const;
    bool ControllerButtonHeld(std::string_view button) const;
    void SetJoystickAxisMapping(int stick, JoystickAxisMapping mapping);
    bool ControllerConnected() const { return controllerCount_ > 0; }

    // ---- connected joysticks and game controllers, one by one (the CONTROLS page) ----
    // A game controller's axes are SDL's controller axes (left x, left y, right x, right y, the two
    // triggers); a plain joystick's are its own. Values are raw, in [-1, 1], as they last arrived.
    struct DeviceInfo {
        int id = -1;  // stays the same while the device is connected
        std::string name;
        bool gameController = false;
        std::vector<float> axes;
        std::optional<DeviceSetup> setup;  // none: the built-in mapping above drives the sticks
        // Why the stored set-up could not be used, when one is stored but unusable; empty otherwise.
        std::string setupProblem;
    };
    std::vector<DeviceInfo> Devices() const;
    // Puts a set-up on every connected device of that name at once, or with none gives them back the
    // built-in mapping. A device that connects reads its set-up from the preference store.
    void SetDeviceSetup(const std::string& deviceName, std::optional<DeviceSetup> setup);

    // ---- text entry (the on-screen keyboard on phones) ----
    // `area` is the text field in screen pixels (origin bottom left) so the keyboard avoids it.
    void StartTextInput(Vec4 area = Vec4(0));
    void StopTextInput();
    bool TextInputActive() const { return textInputActive_; }
    const std::string& TextEntered() const { return textEntered_; }  // this frame

    // ---- scripted on-screen sticks (timeline "joystick" events), by the stick's object path ----
    std::optional<Vec2> ScriptedJoystick(const std::string& path) const;

    // ---- feeding events ----
    // Queues an event; it takes effect at the next SampleInput, like a real one.
    void Inject(const InputEvent& event);
    // Translates one SDL event (the system calls this for the events it pumps).
    void HandleSdlEvent(const SDL_Event& event);
    // The window owner receives every SDL window event (resize, close, focus) through this.
    void SetWindowEventHandler(std::function<void(const SDL_Event&)> handler);
    // Called when the player leaves the game: the window loses the keyboard focus, the app goes (or is
    // about to go) to the background, or the OS is about to end it. A phone OS may kill a game in the
    // background without warning, so whatever must survive is saved from here.
    void SetFocusLostHandler(std::function<void()> handler);
    // The window whose size, cursor lock and text input the system manages (set by the renderer).
    void AttachWindow(SDL_Window* window);
    // Finds a widget's centre in screen pixels by object path; the UI module installs it.
    void SetWidgetLocator(std::function<std::optional<Vec2>(const std::string& path)> locator);
    std::optional<Vec2> LocateWidget(const std::string& path) const;

    // Called once a frame, from SampleInput, with the input that came from outside this frame (the
    // window's events, the timeline's, injected ones) and the controller sticks' new raw values, in the
    // order they take effect: what a recording needs to give the same frame again.
    void SetFrameInputObserver(std::function<void(const std::vector<TimelineEntry>&)> observer);
    // While blocked, the player's own keys, pointer, touches and sticks are dropped (a recording plays);
    // window events and a quit still come through.
    void SetLiveInputBlocked(bool blocked);
    bool LiveInputBlocked() const { return liveInputBlocked_; }
    // Lets go of every key, button, touch and stick at once, without reporting releases: a recording
    // starts from hands off the controls.
    void ReleaseAll();

    void SetTimeline(InputTimeline timeline);
    // Loads and installs a timeline file; false (with errors) leaves the current one.
    bool LoadTimelineFile(const std::string& path, std::vector<ContentError>& errors);
    bool TimelineFinished() const { return timelineCursor_ >= timeline_.entries.size(); }

    const InputSettings& Settings() const { return settings_; }
    InputSettings& MutableSettings() { return settings_; }

    // System
    void SampleInput() override;

private:
    struct Controller;
    void BeginFrame();
    void PumpSdl();
    void PlayTimeline();
    void Apply(const InputEvent& e);
    void TouchDown(long long id, Vec2 position);
    void TouchMove(long long id, Vec2 position);
    void TouchEnd(long long id, bool canceled);
    Touch* Find(long long id);
    Vec2 FromWindow(float x, float y) const;  // SDL window coordinates -> pixels, y up
    void OpenDevice(int deviceIndex, bool controller);
    void CloseDevice(int instanceId);
    void SetStickValue(int stick, Vec2 value);
    Controller* FindDevice(int instanceId);
    // A device with a set-up moved an axis: its four channels become the two sticks.
    void ApplySetup(const Controller& device);
    void ApplyBuiltInMapping(const Controller& device);
    bool KeyBit(const std::vector<bool>& table, std::string_view key) const;

    Runtime& runtime_;
    InputSettings settings_;
    std::vector<bool> held_, pressed_, released_;
    bool mouseHeld_[5] = {}, mousePressed_[5] = {}, mouseReleased_[5] = {};
    Vec2 mousePosition_{0}, mouseDelta_{0}, scroll_{0};
    bool cursorLocked_ = false, cursorVisible_ = true;
    std::vector<Touch> touches_;
    Vec2 screenSize_{1920, 1080};
    Vec2 windowPoints_{0};  // window size in SDL's coordinates (differs from pixels on high-DPI screens)
    Vec2 sticks_[2] = {Vec2(0), Vec2(0)};
    // The sticks came last from a device with its own set-up, whose dead band replaces the built-in one.
    bool sticksCalibrated_ = false;
    std::map<std::string, bool, std::less<>> controllerButtons_;
    std::vector<Controller> controllers_;
    int controllerCount_ = 0;
    JoystickAxisMapping axisMapping_[2] = {{0, 1, false, true}, {2, 3, false, true}};
    bool textInputActive_ = false;
    std::string textEntered_;
    std::map<std::string, Vec2, std::less<>> scriptedSticks_;
    std::vector<InputEvent> queue_;
    std::vector<InputEvent> nextFrame_;  // releases that must wait one frame
    std::function<void(const SDL_Event&)> windowHandler_;
    std::function<void()> focusLostHandler_;
    std::function<std::optional<Vec2>(const std::string&)> widgetLocator_;
    SDL_Window* window_ = nullptr;
    bool sdlReady_ = false;
    InputTimeline timeline_;
    size_t timelineCursor_ = 0;
    std::function<void(const std::vector<TimelineEntry>&)> frameObserver_;
    std::vector<TimelineEntry> frameInput_;
    bool liveInputBlocked_ = false;
    long long nextTapId_ = 1'000'000;
};

}  // namespace engine::input
