// The bomber drone: a hexacopter that holds the height its template gives it, moves and yaws on two
// sticks, looks down through a tilting, zooming camera and drops munitions from four hooks. Each hook
// holds one munition model per munition index (0 "VOG-25", 1 "RGD-5", 2 "RKG-3", 3 "60mm"), of which the
// loadout screen's choice is shown; the HUD has one picture per hook and munition index and a highlight
// per hook. In a match every client drops its own copy of a networked munition when the pilot drops one.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class RigidBody;
namespace ui {
class Joystick;
class Slider;
class Toggle;
}  // namespace ui
}  // namespace engine

namespace game {

class DropperMissionScript;

class DropperDrone : public engine::Component {
public:
    using ObjectList = std::vector<engine::Handle<engine::SceneObject>>;

    engine::Handle<engine::ui::Slider> cameraZoomSlider;
    float CameraPitch = 60;  // degrees below the horizon, kept within [35, 89]
    float CameraZoom = 0;
    engine::Handle<engine::SceneObject> Camera;
    engine::Handle<engine::RigidBody> rb;
    engine::Handle<engine::ui::Joystick> throttle_joystick;  // vertical forward/back, horizontal sideways
    engine::Handle<engine::ui::Joystick> rotation_joystick;  // horizontal yaw, vertical camera tilt
    float rotationForce = 1.4f;
    float throttleForce = 15;
    float sensitivity = 1;  // the dropper does not read the stick-sensitivity preference
    ObjectList rotor;
    float rotorSpeed = 3000;  // degrees per second
    engine::Vec3 velocity{0};
    engine::Handle<DropperMissionScript> dropperMissionScript;
    engine::Handle<engine::Component> manager;  // the match manager of "Game Manager", if any
    engine::Handle<engine::SceneObject> crosshair;
    engine::Handle<engine::SceneObject> pause;
    engine::Handle<engine::ui::Toggle> crosshairToggle;
    ObjectList dropSlot1, dropSlot2, dropSlot3, dropSlot4;              // munition models per hook
    ObjectList nadePicture1, nadePicture2, nadePicture3, nadePicture4;  // HUD pictures per hook
    ObjectList selectionPic;                                            // highlight per hook
    int selectedSlot = 0;
    std::vector<int> nadeIndex{0, 0, 0, 0};  // munition index per hook, written by the loadout screen
    engine::Handle<engine::SceneObject> launchButton;
    // ---- in a match ----
    std::vector<std::string> grenade;  // networked munition template per munition index
    bool isMultiplayer = false;
    engine::Handle<engine::Component> droneMP;  // the model's networked hit handler
    engine::Handle<engine::SceneObject> nextButton;
    int nadesDropped = 0;
    int maxNades = 4;  // munitions per sortie

    static constexpr float kMinPitch = 35, kMaxPitch = 89;

    void OnFirstFrame() override;
    void OnPhysicsStep() override;

    void DropGrenade();
    void SelectSlot(int index);
    void CameraPitchChanged(float changeValue);
    void CameraZoomChanged();
    void Crosshairtoggle();
    void PauseToggle();
    void FinishMission();
    void ResetJoystick();
    // A new sortie in a match: every hook loaded with the chosen munition, the count back at 0.
    void SetupDroneMP();

    // The hook's models or pictures with only element `nadeIndex` shown.
    ObjectList& SelectGrenadeForSlot(int nadeIndex, ObjectList& array);
    ObjectList& SelectPictureForSlot(int nadeIndex, ObjectList& array);
    static void TurnPicturesOff(const ObjectList& array);
    static void TurnPicturesOn(const ObjectList& array);

    // The models and pictures of hook `slot` (0..3).
    ObjectList& DropSlot(int slot);
    ObjectList& NadePictures(int slot);
    // Loaded munitions left on hook `slot`: shown and not yet released.
    int LoadedOn(int slot);
    // Ends the mission once the last munition dropped has done all it will do.
    engine::Routine LastMunitionSpent();

    static void Describe(engine::Describer<DropperDrone>& d);

private:
    // The loadout's munition index from the match manager.
    int MatchMunition() const;
    void DropNetworked();
    int selectedDropSlot_ = 0, selectedPictureSlot_ = 0;  // the hook whose models and pictures are selected
};

}  // namespace game
