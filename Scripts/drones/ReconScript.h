// The observation drone: circles the strike marker at its authored height with its camera fixed on the
// marker, and runs its HUD (compass, zoom, decorative altitude and speed readouts, mission counters and,
// in multiplayer, the respawn countdown).
//
// Angles: `angle` is radians; rotations, limits and fields of view are degrees.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
namespace ui {
class Button;
class Joystick;
class Slider;
class TextLabel;
class Widget;
}  // namespace ui
namespace render {
class Camera;
}
}  // namespace engine

namespace game {

class DroneController;

class ReconScript : public engine::Component {
public:
    engine::Handle<engine::SceneObject> Camera;             // the observation camera
    engine::Handle<engine::SceneObject> explosionPosition;  // the marker circled and watched
    engine::Handle<engine::SceneObject> mainCamera;         // the scene's overview camera
    float radius = 5;                                       // m
    float speed = 1;                                        // radians per second
    float angle = 0;                                        // radians, kept in [0, 2π]
    engine::Handle<DroneController> droneController;
    engine::Handle<engine::ui::TextLabel> damaged, killed, remaining;
    engine::Handle<engine::ui::Joystick> rotation_joystick;
    float rotationSpeed = 10;  // degrees per second
    float minXRotation = -90, maxXRotation = 0;
    engine::Vec3 currentRotation{0};
    engine::Handle<engine::ui::Widget> compassUI;  // optional
    engine::Handle<engine::ui::TextLabel> compassHeading;
    engine::Handle<engine::ui::Slider> zoomSlider;        // optional, value 0..1
    engine::Handle<engine::render::Camera> targetCamera;  // optional
    float zoomMin = 20, zoomMax = 60;                     // degrees
    std::vector<engine::Handle<engine::ui::TextLabel>> zoomReferences;
    engine::Handle<engine::ui::TextLabel> altitudeText;
    float targetAltitude = 67;
    float altitudeWobbleRange = 2;
    float altitudeWobbleSpeed = 0.5f;  // s between updates
    engine::Handle<engine::ui::TextLabel> speedText;
    float targetSpeed = 35;
    float speedWobbleRange = 1.5f;
    float speedWobbleSpeed = 0.4f;                              // s between updates
    float nextAltitudeUpdateTime = 0, nextSpeedUpdateTime = 0;  // game time, s
    bool isNew = true;                                          // enables compass, zoom and readouts
    bool isMultiplayer = false;
    engine::Handle<engine::ui::TextLabel> respawnButtonText;
    engine::Handle<engine::ui::TextLabel> respawnTimeLeft;
    engine::Handle<engine::ui::Button> respawnButton;
    float respawnTime = 0;  // s

    void OnEnabled() override;
    void OnPhysicsStep() override;

    void MainMenu();
    // Back to the drone choice: the overview camera on, the observation drone off.
    void ChooseNewDrone();
    // Manual camera rotation from the joystick; uses the frame time.
    void RotateCamera();
    void UpdateCompass();
    void HandleZoom();
    void Wobbler();

    static void Describe(engine::Describer<ReconScript>& d);

private:
    engine::Routine Countdown();
    void SetRespawnReady(bool ready);
    engine::RoutineId countdown_ = 0;
};

}  // namespace game
