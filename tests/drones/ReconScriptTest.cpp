// The observation drone in a real headless runtime with physics and UI: its orbit around the strike
// marker, the camera on the marker, the HUD readouts and the multiplayer respawn countdown.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "Scripts/drones/DronesComponents.h"
#include "Scripts/drones/ReconScript.h"
#include "Scripts/menu/MenuComponents.h"
#include "Scripts/modes/DroneController.h"
#include "Scripts/modes/ModesComponents.h"
#include "Scripts/shared/Vocabulary.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Module.h"
#include "engine/scene/BasicComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Module.h"
#include "tests/support/GameRuntime.h"

namespace {

using namespace engine;
using game::ReconScript;

// Runs the observation drone without a window in three setups: hand-wired objects for the orbit,
// zoom, compass and readouts; the same objects with respawn widgets added for the countdown; and
// the content template loaded into a scene. Tests change a field, widget or marker, advance
// frames, mostly of 0.02 s, and read back transforms, label texts and camera state. Within a step
// the drone is placed from the current angle before that angle advances, which several expected
// values build on. The countdown tests instead begin at SetActive, so switching the drone on and
// off is part of what they drive.
class ReconFixture : public ::testing::Test {
protected:
    // The scene is built in code, and recon's handles are filled before the first frame runs. A
    // test can therefore clear or replace a handle and the first frame already sees that wiring.
    ReconFixture() {
        log::SetEchoLevel(LogLevel::Warning);
        game::DefineGameVocabulary();
        InstallPhysics(rt);
        ui::InstallUi(rt);
        RegisterPhysicsComponents(rt.Types());
        ui::RegisterUiComponents(rt.Types());
        rt.Types().Register<ReconScript>("ReconScript");
        rt.Types().Register<game::DroneController>("DroneController");
        rt.ResetScene("Recon");

        marker = scene().CreateObject("Explosion Position");
        marker->SetPosition({10, 0, 0});

        drone = scene().CreateObject("Observation Drone");
        drone->SetPosition({0, 60, 0});
        camera = scene().CreateObject("Camera", drone);
        targetCamera = camera->Add<render::Camera>();

        canvas = scene().CreateObject("HUD");
        canvas->Add<ui::Canvas>();
        compass = Widget("Compass");
        heading = Label("Heading");
        altitude = Label("Altitude");
        speedLabel = Label("Speed");
        zoomLabels = {Label("Zoom Left"), Label("Zoom Right")};
        SceneObject* sliderObject = Widget("Zoom Slider");
        slider = sliderObject->Add<ui::Slider>();

        recon = drone->Add<ReconScript>();
        recon->Camera = camera->Self();
        recon->explosionPosition = marker->Self();
        recon->targetCamera = HandleTo(targetCamera);
        recon->compassUI = HandleTo(compass->Get<ui::Widget>());
        recon->compassHeading = HandleTo(heading);
        recon->altitudeText = HandleTo(altitude);
        recon->speedText = HandleTo(speedLabel);
        recon->zoomSlider = HandleTo(slider);
        for (ui::TextLabel* l : zoomLabels)
            recon->zoomReferences.push_back(HandleTo(l));
    }

    Scene& scene() { return rt.GetScene(); }
    SceneObject* Widget(const std::string& name) {
        SceneObject* o = scene().CreateObject(name, canvas);
        o->Add<ui::Widget>()->Place({0.5f, 0.5f}, {0, 0}, {200, 40});
        return o;
    }
    ui::TextLabel* Label(const std::string& name) { return Widget(name)->Add<ui::TextLabel>(); }
    // One frame holding exactly one physics step.
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i)
            rt.Frame(rt.time.fixedDeltaTime);
    }

    Runtime rt{RuntimeOptions{.headless = true, .headlessFrameTime = 0.02f}};
    SceneObject* marker = nullptr;
    SceneObject* drone = nullptr;
    SceneObject* camera = nullptr;
    SceneObject* canvas = nullptr;
    SceneObject* compass = nullptr;
    render::Camera* targetCamera = nullptr;
    ui::TextLabel* heading = nullptr;
    ui::TextLabel* altitude = nullptr;
    ui::TextLabel* speedLabel = nullptr;
    std::vector<ui::TextLabel*> zoomLabels;
    ui::Slider* slider = nullptr;
    ReconScript* recon = nullptr;
};

// Brings an angle into 0 to 360 so that equal directions compare equal: fmod keeps the sign, so
// -90 stays -90 and then becomes 270, while 360 becomes 0.
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

TEST_F(ReconFixture, CirclesTheMarkerAtItsOwnHeightWithTheCameraOnTheMarker) {
    Step();
    // The marker is at x = 10 and the radius is 5, so angle 0 gives x = 10 + 5 cos 0 = 15 and z =
    // 5 sin 0 = 0. The angle has moved on to 0.02 by now, yet the position still belongs to the
    // old one.
    Vec3 p = drone->Position();
    EXPECT_NEAR(p.x, 15, 1e-4) << "the drone is not on its orbit 5 m from the marker at angle 0";
    EXPECT_NEAR(p.z, 0, 1e-4);
    EXPECT_FLOAT_EQ(p.y, 60) << "the orbit changed the drone's authored height";
    Vec3 toMarker = glm::normalize(marker->Position() - camera->Position());
    EXPECT_GT(glm::dot(camera->Forward(), toMarker), 0.99999f)
        << "the observation camera looks away from the strike";
    EXPECT_NEAR(recon->angle, 0.02f, 1e-6) << "the orbit angle did not advance by one step at 1 rad/s";

    // A quarter turn later the drone stands on the +z side, still 5 m out and still watching.
    recon->angle = kPi / 2;
    Step();
    p = drone->Position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    toMarker = glm::normalize(marker->Position() - camera->Position());
    EXPECT_GT(glm::dot(camera->Forward(), toMarker), 0.99999f);
}

TEST_F(ReconFixture, OrbitAngleWrapsPastAFullTurn) {
    // One step of 0.02 rad crosses the full turn: 2π - 0.01 + 0.02 wraps to 0.01.
    recon->angle = 2 * kPi - 0.01f;
    Step();
    EXPECT_NEAR(recon->angle, 0.01f, 1e-5) << "the orbit angle ran past a full turn instead of wrapping";
    // 400 steps add 8 rad, more than the 6.28 of a full turn, so the wrap is crossed again inside
    // the loop.
    for (int i = 0; i < 400; ++i) {
        Step();
        ASSERT_GE(recon->angle, 0.0f);
        ASSERT_LE(recon->angle, 2 * kPi) << "the orbit angle left [0, 2π] after " << i << " steps";
    }
}

TEST_F(ReconFixture, OrbitFollowsAMarkerRidingOnAMovingVehicle) {
    SceneObject* vehicle = scene().CreateObject("Vehicle");
    vehicle->SetPosition({0, 1, 0});
    vehicle->Add<BoxShape>()->size = {2, 2, 4};
    auto* body = vehicle->Add<RigidBody>();
    // Without gravity and drag the vehicle keeps its speed, which makes the distance driven simply
    // 5 m/s times 2 s.
    body->useGravity = false;
    body->drag = 0;
    marker->SetParent(vehicle);  // the strike fastens the marker to what it hit
    marker->SetLocalPosition({0, 0, 0});
    Step();
    body->SetVelocity({5, 0, 0});

    Step(100);  // two seconds: the vehicle drives 10 m
    Vec3 m = marker->Position();
    EXPECT_NEAR(m.x, 10, 0.3) << "the test vehicle did not drive as expected";
    Vec3 p = drone->Position();
    float flat = glm::length(Vec2(p.x - m.x, p.z - m.z));
    // The drone is placed before the step moves the vehicle, so it trails by one step (0.1 m).
    EXPECT_NEAR(flat, 5, 0.15) << "the observation drone lost the marker riding on the moving vehicle";
    Vec3 toMarker = glm::normalize(m - camera->Position());
    // Looser than for the standing marker, at about 2.6 degrees, because the vehicle moves on
    // after the camera was aimed.
    EXPECT_GT(glm::dot(camera->Forward(), toMarker), 0.999f)
        << "the camera no longer looks at the hit vehicle";
}

TEST_F(ReconFixture, ZoomSliderSetsFieldOfViewAndReadout) {
    struct Case {
        float value;
        float fov;
        const char* text;
    };
    // The field of view falls from 60 to 20 as the slider goes from 0 to 1, so 0.25 gives 60 - 40
    // * 0.25 = 50. The readout is ten times the slider value with one decimal.
    const Case cases[] = {
        {0.0f, 60, "ZOOM: x0.0"},  {0.5f, 40, "ZOOM: x5.0"},  {1.0f, 20, "ZOOM: x10.0"},
        {0.25f, 50, "ZOOM: x2.5"}, {0.05f, 58, "ZOOM: x0.5"},
    };
    for (const Case& c : cases) {
        slider->SetValue(c.value);
        Step();
        EXPECT_NEAR(targetCamera->fieldOfView, c.fov, 1e-4) << "slider at " << c.value;
        for (ui::TextLabel* l : zoomLabels)
            EXPECT_EQ(l->text, c.text) << "slider at " << c.value;
    }

    // A slider authored with a wider range still keeps the view between the limits.
    slider->maxValue = 2;
    slider->SetValue(1.5f);
    Step();
    EXPECT_NEAR(targetCamera->fieldOfView, 20, 1e-4) << "zooming past the slider's end left the zoom limits";
    EXPECT_EQ(zoomLabels[0]->text, "ZOOM: x15.0");
}

TEST_F(ReconFixture, CompassShowsTheCameraHeading) {
    // Without a marker the camera keeps the heading set here.
    recon->explosionPosition.Reset();
    struct Case {
        float yaw;
        const char* text;
    };
    // The text is 360 minus the yaw, rounded: 45.4 gives 314.6 and shows 315, and a yaw of 0 shows
    // 360 rather than 0.
    const Case cases[] = {{0, "360"}, {90, "270"}, {180, "180"}, {270, "90"}, {45.4f, "315"}};
    for (const Case& c : cases) {
        camera->SetEulerAngles({30, c.yaw, 0});
        Step();
        EXPECT_EQ(heading->text, c.text) << "camera yaw " << c.yaw;
        EXPECT_NEAR(Wrap360(compass->LocalEulerAngles().z), Wrap360(-c.yaw), 1e-3)
            << "the compass rose is not turned against the camera yaw " << c.yaw;
    }
}

TEST_F(ReconFixture, CompassTurnsWithTheOrbit) {
    // At angle π the drone is on the marker's −x side and looks along +x: heading 90, shown as 270.
    recon->angle = kPi;
    Step();
    EXPECT_EQ(heading->text, "270");
    EXPECT_NEAR(Wrap360(compass->LocalEulerAngles().z), 270, 1e-2);
}

TEST_F(ReconFixture, HudStaysStillWhenNotNew) {
    recon->isNew = false;
    // A placeholder that no heading readout would produce, so an update of the label would show.
    heading->text = "---";
    slider->SetValue(0.5f);
    // 30 steps are 0.6 s, longer than the 0.5 s and 0.4 s refresh intervals, so both readouts
    // would have had time to change.
    Step(30);
    EXPECT_EQ(heading->text, "---");
    EXPECT_EQ(altitude->text, "");
    EXPECT_FLOAT_EQ(targetCamera->fieldOfView, 60);
}

TEST_F(ReconFixture, AltitudeAndSpeedReadoutsWobbleWithinRangeAtTheirIntervals) {
    struct Readout {
        ui::TextLabel* label;
        const char* prefix;
        float mean, range, interval;
        float ReconScript::*next;
    };
    const Readout readouts[] = {
        {altitude, "ALT: ", 67, 2, 0.5f, &ReconScript::nextAltitudeUpdateTime},
        {speedLabel, "SPD: ", 35, 1.5f, 0.4f, &ReconScript::nextSpeedUpdateTime},
    };
    const std::regex oneDecimal(R"(^(ALT|SPD): -?\d+\.\d$)");
    struct Seen {
        std::vector<double> times;
        float lo = 1e9f, hi = -1e9f;
    };
    Seen seen[2];
    float lastNext[2] = {recon->nextAltitudeUpdateTime, recon->nextSpeedUpdateTime};
    for (int i = 0; i < 2500; ++i) {  // 50 s
        Step();
        for (int r = 0; r < 2; ++r) {
            const Readout& ro = readouts[r];
            float next = recon->*ro.next;
            // A refresh is detected by its timer moving, not by the text, because two random draws
            // can round to the same value.
            if (next == lastNext[r]) continue;
            lastNext[r] = next;
            seen[r].times.push_back(rt.time.time);
            const std::string& text = ro.label->text;
            ASSERT_TRUE(std::regex_match(text, oneDecimal)) << "readout shows \"" << text << "\"";
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix; its five characters are then skipped to read the number.
            ASSERT_EQ(text.rfind(ro.prefix, 0), 0u) << text;
            float v = std::stof(text.substr(5));
            // Rounding to one decimal can shift a value by up to 0.05, hence the margin around 65
            // to 69 for altitude and 33.5 to 36.5 for speed.
            ASSERT_GE(v, ro.mean - ro.range - 0.05f) << text << " is outside the wobble range";
            ASSERT_LE(v, ro.mean + ro.range + 0.05f) << text << " is outside the wobble range";
            seen[r].lo = std::min(seen[r].lo, v);
            seen[r].hi = std::max(seen[r].hi, v);
        }
    }
    for (int r = 0; r < 2; ++r) {
        const Readout& ro = readouts[r];
        // 50 s with an altitude refresh after at most 0.52 s gives about 96 of them, and the speed
        // refreshes more often, so 90 leaves some room.
        ASSERT_GE(seen[r].times.size(), 90u) << ro.prefix << "updated too rarely";
        EXPECT_NEAR(seen[r].times.front(), 0.02, 1e-6) << ro.prefix << "did not show at once";
        for (size_t i = 1; i < seen[r].times.size(); ++i) {
            double gap = seen[r].times[i] - seen[r].times[i - 1];
            ASSERT_GE(gap, ro.interval - 1e-4) << ro.prefix << "updated early";
            // A refresh can happen only on a frame, so it may come up to one 0.02 s frame after it
            // is due.
            ASSERT_LE(gap, ro.interval + 0.02 + 1e-4) << ro.prefix << "updated late";
        }
        // Uniform over the whole range: after ~100 draws both ends are well visited.
        EXPECT_LT(seen[r].lo, ro.mean - ro.range / 2)
            << ro.prefix << "never dips low: the wobble is one-sided";
        EXPECT_GT(seen[r].hi, ro.mean + ro.range / 2)
            << ro.prefix << "never rises high: the wobble is one-sided";
    }
}

// Adds the respawn widgets and leaves the drone switched off with isMultiplayer set, so the
// countdown starts when a test calls SetActive(true). The widgets hang under the HUD canvas and
// not under the drone, so their texts can be read while it is off.
class CountdownFixture : public ReconFixture {
protected:
    CountdownFixture() {
        drone->SetActive(false);  // scenes keep the observation drone off until a strike
        recon->isMultiplayer = true;
        timeLeft = Label("Respawn Time Left");
        SceneObject* buttonObject = Widget("Respawn Button");
        button = buttonObject->Add<ui::Button>();
        caption = Label("Respawn Caption");
        recon->respawnTimeLeft = HandleTo(timeLeft);
        recon->respawnButton = HandleTo(button);
        recon->respawnButtonText = HandleTo(caption);
    }
    // Runs frames until game time reaches `t` seconds after `start`.
    void RunUntil(double start, double t) {
        // Stops at the first frame at or past the target and so can overshoot by about one 0.02 s
        // frame.
        while (rt.time.time < start + t - 1e-9)
            rt.Frame(0.02f);
    }
    ui::TextLabel* timeLeft = nullptr;
    ui::TextLabel* caption = nullptr;
    ui::Button* button = nullptr;
};

TEST_F(CountdownFixture, CountsDownEachSecondThenOffersRespawn) {
    recon->respawnTime = 5;
    const double start = rt.time.time;
    drone->SetActive(true);
    // No frame has run since SetActive: the first text, the locked button and the half-transparent
    // caption must be in place at once.
    EXPECT_EQ(timeLeft->text, "Respawning in 5");
    EXPECT_FALSE(button->interactable) << "the respawn button works during the countdown";
    EXPECT_FLOAT_EQ(caption->color.w, 0.5f);
    const char* expected[] = {"Respawning in 5", "Respawning in 4", "Respawning in 3", "Respawning in 2",
                              "Respawning in 1"};
    for (int s = 0; s < 5; ++s) {
        // Sampled in the middle of a second, where a frame more or less cannot change the text:
        // 0.5 s shows 5 and 4.5 s shows 1.
        RunUntil(start, s + 0.5);
        EXPECT_EQ(timeLeft->text, expected[s]) << "at " << s + 0.5 << " s";
        EXPECT_FALSE(button->interactable) << "at " << s + 0.5 << " s";
    }
    RunUntil(start, 5.1);
    EXPECT_EQ(timeLeft->text, "Respawn") << "no respawn offered 5 s after the drone died";
    EXPECT_TRUE(button->interactable);
    EXPECT_FLOAT_EQ(caption->color.w, 1.0f);

    // The next strike switches the drone on again: the countdown starts over.
    drone->SetActive(false);
    rt.Frame(0.02f);
    drone->SetActive(true);
    EXPECT_EQ(timeLeft->text, "Respawning in 5");
    EXPECT_FALSE(button->interactable);
}

TEST_F(CountdownFixture, DelayRoundsToWholeSecondsTiesToEven) {
    struct Case {
        float respawnTime;
        int shownFirst;  // 0: "Respawn" at once
    };
    // Halves go to the even neighbour: 0.5 becomes 0, 1.5 and 2.5 both become 2, and 3.5 becomes
    // 4. A result of 0 skips the countdown.
    const Case cases[] = {{0, 0}, {0.4f, 0}, {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}};
    for (const Case& c : cases) {
        drone->SetActive(false);
        rt.Frame(0.02f);
        recon->respawnTime = c.respawnTime;
        const double start = rt.time.time;
        drone->SetActive(true);
        // Checked without running a frame, so the respawn must be offered inside SetActive itself.
        if (c.shownFirst == 0) {
            EXPECT_EQ(timeLeft->text, "Respawn") << "respawnTime " << c.respawnTime;
            EXPECT_TRUE(button->interactable) << "respawnTime " << c.respawnTime;
            EXPECT_FLOAT_EQ(caption->color.w, 1.0f);
            continue;
        }
        EXPECT_EQ(timeLeft->text, "Respawning in " + std::to_string(c.shownFirst))
            << "respawnTime " << c.respawnTime;
        RunUntil(start, c.shownFirst - 0.5);
        EXPECT_EQ(timeLeft->text, "Respawning in 1") << "respawnTime " << c.respawnTime;
        RunUntil(start, c.shownFirst + 0.1);
        EXPECT_EQ(timeLeft->text, "Respawn") << "respawnTime " << c.respawnTime;
    }
}

TEST_F(CountdownFixture, ReenablingTheComponentRestartsASingleCountdown) {
    recon->respawnTime = 3;
    const double start = rt.time.time;
    drone->SetActive(true);
    RunUntil(start, 1.5);
    EXPECT_EQ(timeLeft->text, "Respawning in 2");
    recon->SetEnabled(false);
    recon->SetEnabled(true);
    EXPECT_EQ(timeLeft->text, "Respawning in 3");
    // The first countdown would have offered the respawn at 3 s; only the new one may, at 4.5 s.
    RunUntil(start, 3.6);
    EXPECT_NE(timeLeft->text, "Respawn") << "an old countdown kept running beside the new one";
    EXPECT_FALSE(button->interactable);
    RunUntil(start, 4.6);
    EXPECT_EQ(timeLeft->text, "Respawn");
}

TEST_F(CountdownFixture, SinglePlayerDroneHasNoCountdown) {
    recon->isMultiplayer = false;
    recon->respawnTime = 5;
    // A text that the countdown would overwrite, so finding it unchanged shows that none started.
    timeLeft->text = "scene text";
    drone->SetActive(true);
    rt.RunFrames(10);
    EXPECT_EQ(timeLeft->text, "scene text");
    EXPECT_TRUE(button->interactable);
}

TEST_F(ReconFixture, ChooseNewDroneReturnsToTheOverviewCamera) {
    SceneObject* overview = scene().CreateObject("Main Camera");
    overview->Add<render::Camera>();
    // Starts off, as it would be during a strike view, so the later check shows ChooseNewDrone
    // switching it on.
    overview->SetActive(false);
    recon->mainCamera = overview->Self();
    Step();
    recon->ChooseNewDrone();
    EXPECT_TRUE(overview->ActiveSelf()) << "the drone choice view did not come back";
    EXPECT_FALSE(drone->ActiveSelf()) << "the observation drone stayed on";
    // A later strike switches it on again and the orbit carries on from where it was.
    float angle = recon->angle;
    drone->SetActive(true);
    Step();
    // Just one step is added to the saved angle: switching off and on must not reset the orbit to
    // 0.
    EXPECT_NEAR(recon->angle, angle + 0.02f, 1e-5);
}

TEST_F(ReconFixture, RotateCameraTurnsWithinThePitchLimits) {
    SceneObject* stickObject = Widget("Rotation Joystick");
    auto* stick = stickObject->Add<ui::Joystick>();
    recon->rotation_joystick = HandleTo(stick);
    rt.Frame(0.5f);  // RotateCamera uses the frame time
    // Set by hand after the frame. No further frame runs, so nothing rewrites the stick before the
    // direct RotateCamera calls.
    stick->horizontal = 1;
    stick->vertical = 1;
    // Ten degrees a second at 0.5 s frames: pitch goes up (negative) to −90 and stays there.
    recon->currentRotation = {0, 0, 0};
    recon->RotateCamera();
    EXPECT_NEAR(recon->currentRotation.x, -10 * rt.time.deltaTime, 1e-4);
    EXPECT_NEAR(recon->currentRotation.y, 10 * rt.time.deltaTime, 1e-4);
    // With a frame time of 0.5 s a call turns 5 degrees, so -89 would go to -94 and is held at
    // -90; below, -1 + 5 = 4 is held at 0.
    recon->currentRotation = {-89, 350, 0};
    recon->RotateCamera();
    EXPECT_FLOAT_EQ(recon->currentRotation.x, -90) << "the camera pitched past straight down";
    stick->vertical = -1;
    recon->currentRotation = {-1, 0, 0};
    recon->RotateCamera();
    EXPECT_FLOAT_EQ(recon->currentRotation.x, 0) << "the camera pitched above the horizon";
    Vec3 e = camera->LocalEulerAngles();
    EXPECT_NEAR(Wrap360(e.y), Wrap360(recon->currentRotation.y), 1e-3);
    EXPECT_NEAR(Wrap360(e.z), 0, 1e-3);
}

TEST_F(ReconFixture, MainMenuGoesBackThroughTheRoster) {
    rt.Content().AddScene("Menu", Json::parse(R"({"scene": "Menu", "objects": [{"name": "Menu Manager"}]})"));
    SceneObject* roster = scene().CreateObject("Drone Controller");
    recon->droneController = HandleTo(roster->Add<game::DroneController>());
    rt.Frame(0.02f);
    recon->MainMenu();
    // The menu loads in the background: wait for the load itself, not for a number of frames.
    EXPECT_TRUE(game_test::WaitForScene(rt, "Menu"))
        << "the menu button of the observation drone did not return to the menu";
}

TEST_F(ReconFixture, MissingHudPiecesAreSkipped) {
    recon->compassUI.Reset();
    recon->zoomSlider.Reset();
    recon->altitudeText.Reset();
    recon->speedText.Reset();
    recon->zoomReferences.push_back({});
    recon->isMultiplayer = true;  // no countdown labels or button wired
    // Switching off and on runs the multiplayer start-up again with no countdown widgets wired.
    drone->SetActive(false);
    drone->SetActive(true);
    Step(60);
    // The drone was placed before the last advance, so its position matches the angle one step of
    // 0.02 back. The orbit must go on even though HUD parts are missing.
    EXPECT_NEAR(drone->Position().x, 10 + 5 * std::cos(recon->angle - 0.02f), 1e-3);
    recon->MainMenu();  // no roster wired
    // Nothing is asserted after this point: the check is that frames still run without a marker or
    // camera.
    recon->explosionPosition.Reset();
    recon->Camera.Reset();
    Step(5);
}

// ---- the "Observation Drone" template as a scene wires it ----

class ObservationTemplateFixture : public ::testing::Test {
protected:
    ObservationTemplateFixture() {
        log::SetEchoLevel(LogLevel::Error);
        game::DefineGameVocabulary();
        InstallPhysics(rt);
        RegisterPhysicsComponents(rt.Types());
        RegisterRenderComponents(rt.Types());
        ui::RegisterUiComponents(rt.Types());
        game::RegisterModesComponents(rt.Types());
        game::RegisterDronesComponents(rt.Types());
        game::RegisterMenuComponents(rt.Types());
        RegisterSceneComponents(rt.Types());
        rt.Content().AddScene("Strike Range", Json::parse(R"({"scene": "Strike Range", "objects": [
            {"name": "Main Camera", "position": [0, 30, -80], "components": [{"type": "Camera"}]},
            {"name": "Game Manager", "components": [{"type": "DroneController"}]},
            {"name": "Explosion Position", "position": [30, 0, 10]},
            {"template": "Observation Drone", "name": "Observation Drone", "position": [0, 60, 0],
             "components": [{"type": "ReconScript", "explosionPosition": {"ref": "/Explosion Position"},
                             "mainCamera": {"ref": "/Main Camera"}, "droneController": {"ref": "/Game Manager"}}]}]})"));
    }

    Runtime rt{RuntimeOptions{
        .headless = true, .contentDir = STRIKEFEED_TEST_CONTENT_DIR, .headlessFrameTime = 0.02f}};
    // Members initialize in declaration order, so the UI is installed after rt exists and before
    // the constructor body registers types.
    ui::UiSystem& uiSystem = ui::InstallUi(rt);
};

TEST_F(ObservationTemplateFixture, StrikeViewComesUpOverTheOverviewAndGoesBackToTheDroneChoice) {
    std::vector<ContentError> errors;
    ASSERT_TRUE(rt.LoadSceneNow("Strike Range", &errors)) << (errors.empty() ? "" : errors[0].Text());
    Scene& scene = rt.GetScene();
    SceneObject* drone = scene.Find("/Observation Drone");
    SceneObject* overview = scene.Find("/Main Camera");
    ASSERT_TRUE(drone && overview);
    EXPECT_FALSE(drone->ActiveSelf()) << "the observation drone flies before any strike";
    auto* recon = drone->Get<ReconScript>();
    ASSERT_NE(recon, nullptr);
    EXPECT_EQ(recon->explosionPosition.Get(), scene.Find("/Explosion Position"));
    rt.RunFrames(2);
    EXPECT_EQ(render::Camera::Current(scene), overview->Get<render::Camera>());

    drone->SetActive(true);  // a detonation hands the view over
    rt.RunFrames(10);
    SceneObject* cam = drone->Find("Observation Camera");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(render::Camera::Current(scene), cam->Get<render::Camera>())
        << "the strike view is not the one shown";
    Vec3 p = drone->Position(), m = scene.Find("/Explosion Position")->Position();
    // Compares with the component's own radius, so the template may choose another distance than
    // the hand-built tests.
    EXPECT_NEAR(glm::length(Vec2(p.x - m.x, p.z - m.z)), recon->radius, 1e-3);
    EXPECT_FLOAT_EQ(p.y, 60);
    EXPECT_GT(glm::dot(cam->Forward(), glm::normalize(m - cam->Position())), 0.9999f);

    // A missing label comes back as a text naming its path, so a broken template fails a
    // comparison with a readable message instead of dereferencing null.
    auto text = [&](const char* path) {
        SceneObject* o = drone->Find(path);
        auto* l = o ? o->Get<ui::TextLabel>() : nullptr;
        return l ? l->text : std::string("<missing ") + path + ">";
    };
    // x5.0 means the template's slider starts at 0.5, which also gives the view of 60 - 40 * 0.5 =
    // 40 checked below.
    EXPECT_EQ(text("HUD/Zoom/Readout"), "ZOOM: x5.0");
    EXPECT_EQ(text("HUD/Readouts/Zoom Readout"), "ZOOM: x5.0");
    EXPECT_NEAR(cam->Get<render::Camera>()->fieldOfView, 40, 1e-4);
    EXPECT_TRUE(std::regex_match(text("HUD/Readouts/Altitude"), std::regex(R"(ALT: 6[5-9]\.\d)")));
    EXPECT_TRUE(std::regex_match(text("HUD/Readouts/Speed"), std::regex(R"(SPD: 3[3-7]\.\d)")));
    EXPECT_TRUE(std::regex_match(text("HUD/Compass/Heading"), std::regex(R"(\d{1,3})")));
    EXPECT_EQ(text("HUD/Counters/Damaged"), "Damaged: 0");
    EXPECT_EQ(text("HUD/Counters/Killed"), "Killed: 0");
    EXPECT_EQ(text("HUD/Counters/Remaining"), "Remaining: 0");

    // The button is pressed by a tap at its on-screen centre, not by calling ChooseNewDrone, so
    // layout, input and button wiring are tested together.
    auto centre = uiSystem.WidgetCentre("/Observation Drone/HUD/Choose Drone Button");
    ASSERT_TRUE(centre.has_value()) << "the choose drone button is not on screen";
    input::InputEvent tap;
    tap.kind = input::InputEventKind::Tap;
    tap.position = *centre;
    input::InputSystem::Of(rt)->Inject(tap);
    rt.RunFrames(2);
    EXPECT_FALSE(drone->ActiveSelf()) << "the choose drone button left the strike view on";
    EXPECT_TRUE(overview->ActiveSelf());
    EXPECT_EQ(render::Camera::Current(scene), overview->Get<render::Camera>());
}

}  // namespace
