/*
 * Flies the bomber drone from two sticks, aims its camera and releases munitions from four hooks.
 * The first frame finds the match manager and the mission, hooks up the HUD controls and loads the
 * hooks; each physics step then records the body's velocity, handles the drop key and applies
 * stick forces, camera tilt and rotor spin. SelectSlot chooses the hook that the next drop
 * empties. Outside a match the shown model itself is released, and a routine ends the mission
 * after the last one; in a match the model is hidden and a networked copy is spawned in its place.
 */
#include "Scripts/drones/DropperDrone.h"

#include <algorithm>

#include "Scripts/drones/GrenadeScript.h"
#include "Scripts/drones/NetworkedDrone.h"
#include "Scripts/modes/DropperMissionScript.h"
#include "Scripts/targets/BombedVehicle.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;

namespace {

// A handle whose object is gone, or was never set, is skipped, so callers can pass optional HUD
// parts unchecked.
void Show(const engine::Handle<SceneObject>& h, bool on) {
    if (SceneObject* o = h.Get()) o->SetActive(on);
}

}  // namespace

void DropperDrone::Describe(engine::Describer<DropperDrone>& d) {
    // The private selectedDropSlot_ and selectedPictureSlot_ have no entry; they change only
    // through SelectSlot, which keeps the two equal.
    d.Field("cameraZoomSlider", &DropperDrone::cameraZoomSlider)
        .Field("CameraPitch", &DropperDrone::CameraPitch)
        .Field("CameraZoom", &DropperDrone::CameraZoom)
        .Field("Camera", &DropperDrone::Camera)
        .Field("rb", &DropperDrone::rb)
        .Field("throttle_joystick", &DropperDrone::throttle_joystick)
        .Field("rotation_joystick", &DropperDrone::rotation_joystick)
        .Field("rotationForce", &DropperDrone::rotationForce)
        .Field("throttleForce", &DropperDrone::throttleForce)
        .Field("sensitivity", &DropperDrone::sensitivity)
        .Field("rotor", &DropperDrone::rotor)
        .Field("rotorSpeed", &DropperDrone::rotorSpeed)
        .Field("velocity", &DropperDrone::velocity)
        .Field("dropperMissionScript", &DropperDrone::dropperMissionScript)
        .Field("manager", &DropperDrone::manager)
        .Field("crosshair", &DropperDrone::crosshair)
        .Field("pause", &DropperDrone::pause)
        .Field("crosshairToggle", &DropperDrone::crosshairToggle)
        .Field("dropSlot1", &DropperDrone::dropSlot1)
        .Field("dropSlot2", &DropperDrone::dropSlot2)
        .Field("dropSlot3", &DropperDrone::dropSlot3)
        .Field("dropSlot4", &DropperDrone::dropSlot4)
        .Field("nadePicture1", &DropperDrone::nadePicture1)
        .Field("nadePicture2", &DropperDrone::nadePicture2)
        .Field("nadePicture3", &DropperDrone::nadePicture3)
        .Field("nadePicture4", &DropperDrone::nadePicture4)
        .Field("selectionPic", &DropperDrone::selectionPic)
        .Field("selectedSlot", &DropperDrone::selectedSlot)
        .Field("nadeIndex", &DropperDrone::nadeIndex)
        .Field("launchButton", &DropperDrone::launchButton)
        .Field("grenade", &DropperDrone::grenade)
        .Field("isMultiplayer", &DropperDrone::isMultiplayer)
        .Field("droneMP", &DropperDrone::droneMP)
        .Field("nextButton", &DropperDrone::nextButton)
        .Field("nadesDropped", &DropperDrone::nadesDropped)
        .Field("maxNades", &DropperDrone::maxNades);
    d.Method("DropGrenade", &DropperDrone::DropGrenade)
        .Method("SelectSlot", &DropperDrone::SelectSlot)
        .Method("CameraPitchChanged", &DropperDrone::CameraPitchChanged)
        .Method("CameraZoomChanged", &DropperDrone::CameraZoomChanged)
        .Method("Crosshairtoggle", &DropperDrone::Crosshairtoggle)
        .Method("PauseToggle", &DropperDrone::PauseToggle)
        .Method("FinishMission", &DropperDrone::FinishMission)
        .Method("ResetJoystick", &DropperDrone::ResetJoystick)
        .Method("SetupDroneMP", &DropperDrone::SetupDroneMP);
}

// Slots count from 0 while the list names count from 1, so slot 2 gives dropSlot3. Any value
// outside 1..3 falls to the first hook, so a bad slot never yields an invalid reference.
DropperDrone::ObjectList& DropperDrone::DropSlot(int slot) {
    switch (slot) {
        case 1:
            return dropSlot2;
        case 2:
            return dropSlot3;
        case 3:
            return dropSlot4;
        default:
            return dropSlot1;
    }
}

DropperDrone::ObjectList& DropperDrone::NadePictures(int slot) {
    switch (slot) {
        case 1:
            return nadePicture2;
        case 2:
            return nadePicture3;
        case 3:
            return nadePicture4;
        default:
            return nadePicture1;
    }
}

// The manager has to be found before the hooks are loaded, because MatchMunition reads the loadout
// from it and returns 0 without one.
void DropperDrone::OnFirstFrame() {
    if (!rb) rb = engine::HandleTo(Get<engine::RigidBody>());
    engine::Scene& scene = GetScene();
    manager = nullptr;
    // The manager is recognised by having a reflected method called "SetDroneType", not by its C++
    // type, so this code needs no header for it. The first component that matches wins.
    if (SceneObject* gm = scene.FindByName("Game Manager"))
        for (const auto& c : gm->Components())
            if (c->Type().FindMethod("SetDroneType")) {
                manager = engine::Handle<engine::Component>(c);
                break;
            }
    if (!dropperMissionScript)
        dropperMissionScript = engine::HandleTo(scene.FindComponent<DropperMissionScript>());

    if (SceneObject* cam = Camera.Get()) {
        float x = cam->LocalEulerAngles().x;
        // Maps angles above 180 to negative ones so that the clamp works on the right side: a
        // reported 300 becomes -60 and the next tilt step brings it to 35, whereas an unmapped 300
        // would be clamped to 89.
        if (x > 180) x -= 360;
        CameraPitch = x;
    }
    if (auto* slider = cameraZoomSlider.Get()) {
        // The value is set without notifying listeners, so the field of view is written out
        // directly below.
        slider->SetValueWithoutNotify(20);
        CameraZoom = slider->value;
        // Mirrors the slider within its own range, so that a higher value narrows the view and
        // zooms in: on a range of 10 to 60, a value of 20 gives 60 + 10 - 20 = 50 degrees.
        if (auto* cam = Camera ? Camera->Get<engine::render::Camera>() : nullptr)
            cam->SetFieldOfView(slider->maxValue + slider->minValue - slider->value);
        // The listener holds a handle, not this, because the slider may outlive the drone; once
        // the drone is gone, Get() yields null and the callback does nothing.
        engine::Handle<DropperDrone> self = engine::HandleTo(this);
        slider->changeListeners.push_back([self](float) {
            if (DropperDrone* d = self.Get()) d->CameraZoomChanged();
        });
    }
    if (auto* toggle = crosshairToggle.Get()) {
        engine::Handle<DropperDrone> self = engine::HandleTo(this);
        toggle->changeListeners.push_back([self](bool) {
            if (DropperDrone* d = self.Get()) d->Crosshairtoggle();
        });
    }
    // Outside a match a hook past the end of nadeIndex falls back to munition 0: with nadeIndex
    // {2, 1} the four hooks get 2, 1, 0 and 0.
    for (int k = 0; k < 4; ++k) {
        // In a match every hook carries the loadout's one munition.
        const int munition = isMultiplayer                            ? MatchMunition()
                             : k < static_cast<int>(nadeIndex.size()) ? nadeIndex[k]
                                                                      : 0;
        SelectGrenadeForSlot(munition, DropSlot(k));
        SelectPictureForSlot(munition, NadePictures(k));
    }
    SelectSlot(0);
}

void DropperDrone::OnPhysicsStep() {
    engine::RigidBody* body = rb.Get();
    // Taken before the drop key is handled, so a munition released in this step starts with the
    // drone's current velocity.
    if (body) velocity = body->Velocity();
    if (auto* input = engine::input::InputSystem::Of(GetRuntime()); input && input->KeyPressed("D")) {
        // In a match the pilot's drop goes to every client, this one included.
        if (auto* networked = dynamic_cast<NetworkedDrone*>(droneMP.Get()); isMultiplayer && networked)
            networked->RequestDrop();
        else
            DropGrenade();
    }
    const float s = sensitivity;
    const engine::ui::Joystick* move = throttle_joystick.Get();
    const engine::ui::Joystick* turn = rotation_joystick.Get();
    const float v = move ? move->Vertical() : 0, h = move ? move->Horizontal() : 0;
    const float yaw = turn ? turn->Horizontal() : 0, tilt = turn ? turn->Vertical() : 0;
    if (body) {
        // Forces act along the drone's own axes, and the sideways one is halved: at full stick
        // with the default values, 15 forward but 7.5 to the side. Nothing here pushes upwards, so
        // the sticks never command a climb.
        body->AddRelativeForce(engine::Forward() * (v * throttleForce * s));
        body->AddRelativeForce(engine::Right() * (h * throttleForce * 0.5f * s));
        body->AddRelativeTorque(engine::Up() * (yaw * rotationForce * s));
    }
    // The sign is flipped because CameraPitch grows downwards: a vertical stick of 1 takes 60 to
    // 59 in one step, raising the view. With the stick centred the call still runs and reapplies
    // the limits.
    CameraPitchChanged(-tilt);
    const float step = rotorSpeed * Time().deltaTime;
    for (const auto& handle : rotor)
        if (SceneObject* r = handle.Get()) r->Rotate(-engine::Forward() * step);
}

// Takes a change in degrees, not a target angle: from 60, a change of 40 stops at 89. The camera's
// yaw is kept and its roll is forced to 0.
void DropperDrone::CameraPitchChanged(float changeValue) {
    CameraPitch = std::clamp(CameraPitch + changeValue, kMinPitch, kMaxPitch);
    if (SceneObject* cam = Camera.Get())
        cam->SetLocalEulerAngles(Vec3(CameraPitch, cam->LocalEulerAngles().y, 0));
}

void DropperDrone::CameraZoomChanged() {
    auto* slider = cameraZoomSlider.Get();
    if (!slider) return;
    CameraZoom = slider->value;
    if (auto* cam = Camera ? Camera->Get<engine::render::Camera>() : nullptr)
        cam->SetFieldOfView(slider->maxValue + slider->minValue - slider->value);
}

void DropperDrone::Crosshairtoggle() {
    if (auto* toggle = crosshairToggle.Get()) Show(crosshair, toggle->isOn);
}

void DropperDrone::PauseToggle() {
    if (SceneObject* p = pause.Get()) p->SetActive(!p->ActiveSelf());
}

void DropperDrone::FinishMission() {
    engine::log::Info("MISSION FINISHED");
}

// The velocities are cleared along with the sticks because the sticks only add force; centring
// them alone would leave the drone drifting and turning.
void DropperDrone::ResetJoystick() {
    if (auto* j = throttle_joystick.Get()) j->ResetJoystick();
    if (auto* j = rotation_joystick.Get()) j->ResetJoystick();
    if (auto* body = rb.Get()) {
        body->SetVelocity(Vec3(0));
        body->SetAngularVelocity(Vec3(0));
    }
}

// A released munition stays in its hook's list, so being shown is not enough to count as loaded;
// Released() has to be false as well.
int DropperDrone::LoadedOn(int slot) {
    int loaded = 0;
    for (const auto& handle : DropSlot(slot))
        if (SceneObject* o = handle.Get())
            if (auto* g = o->Get<GrenadeScript>(); g && o->ActiveSelf() && !g->Released()) ++loaded;
    return loaded;
}

// Releases at most one munition per call, the first on the selected hook that is shown and
// unreleased. An empty hook changes nothing and only logs the warning; the selection does not move
// on to another hook by itself.
void DropperDrone::DropGrenade() {
    if (isMultiplayer) {
        DropNetworked();
        return;
    }
    for (const auto& handle : DropSlot(selectedDropSlot_)) {
        SceneObject* o = handle.Get();
        auto* grenade = o ? o->Get<GrenadeScript>() : nullptr;
        if (!grenade || !o->ActiveSelf() || grenade->Released()) continue;
        grenade->DropGrenade(velocity);
        TurnPicturesOff(NadePictures(selectedPictureSlot_));
        // Counted after the release, over all four hooks, so that dropping the last munition
        // brings the sum to 0 and starts the wait for its outcome.
        if (LoadedOn(0) + LoadedOn(1) + LoadedOn(2) + LoadedOn(3) == 0) StartRoutine(LastMunitionSpent());
        return;
    }
    engine::log::Warning("No active grenades available to drop.");
}

engine::Routine DropperDrone::LastMunitionSpent() {
    // A munition that ends in an open compartment kills without exploding, so it never counts the
    // mission's grenades down; with the hooks empty, nothing falling and no compartment fuse burning, no
    // grenade is left all the same, and the mission must end rather than wait for ever.
    co_await engine::Until([this] {
        // One unexploded grenade or one burning fuse found in the scene is enough to keep waiting;
        // the condition looks both up afresh on each check, so grenades that have since
        // disappeared do not hold it up.
        for (GrenadeScript* g : GetScene().FindComponents<GrenadeScript>())
            if (!g->isExploded) return false;
        for (BombedVehicle* v : GetScene().FindComponents<BombedVehicle>())
            if (v->FuseBurning()) return false;
        return true;
    });
    // When the count has already reached 0 the mission is left alone, so CheckIfNoMore is not
    // called again from here. Otherwise the count is zeroed before the call, so that the check
    // finds no grenades left.
    if (DropperMissionScript* mission = dropperMissionScript.Get(); mission && mission->nadesLeft > 0) {
        mission->nadesLeft = 0;
        mission->CheckIfNoMore();
    }
}

// An index outside 0..3 is still stored in selectedSlot and clears every highlight, but the hook
// used for drops stays as it was: after SelectSlot(1), SelectSlot(5) leaves drops on hook 1.
void DropperDrone::SelectSlot(int index) {
    selectedSlot = index;
    // Only the client that owns the drone sends the choice on, so a copy on another client can
    // change slot without sending it again.
    if (auto* networked = dynamic_cast<NetworkedDrone*>(droneMP.Get()); networked && networked->IsOwnedHere())
        networked->SendDropSlot(index);
    for (const auto& pic : selectionPic)
        Show(pic, false);
    if (index < 0 || index > 3) return;
    selectedDropSlot_ = selectedPictureSlot_ = index;
    if (index < static_cast<int>(selectionPic.size())) Show(selectionPic[index], true);
}

// Hides every element before showing one, so at most one is visible; an index outside the list
// leaves them all hidden. The array returned is the one passed in, not a copy.
DropperDrone::ObjectList& DropperDrone::SelectGrenadeForSlot(int index, ObjectList& array) {
    TurnPicturesOff(array);
    if (index >= 0 && index < static_cast<int>(array.size())) Show(array[index], true);
    return array;
}

DropperDrone::ObjectList& DropperDrone::SelectPictureForSlot(int index, ObjectList& array) {
    return SelectGrenadeForSlot(index, array);
}

void DropperDrone::TurnPicturesOff(const ObjectList& array) {
    for (const auto& h : array)
        Show(h, false);
}

void DropperDrone::TurnPicturesOn(const ObjectList& array) {
    for (const auto& h : array)
        Show(h, true);
}

}  // namespace game

namespace game {

// Reads "droneSelected" through reflection, as JSON, since the manager is held only as a plain
// Component. A missing manager, a missing field or a value that is not an integer all give 0.
int DropperDrone::MatchMunition() const {
    const engine::Component* m = manager.Get();
    if (!m) return 0;
    const engine::FieldInfo* f = m->Type().FindField("droneSelected");
    if (!f) return 0;
    const engine::Json value = f->write(m, engine::SaveContext{});
    return value.is_number_integer() ? value.get<int>() : 0;
}

// Showing the models again refills the hooks, because DropNetworked empties a hook by hiding its
// model. The two buttons go back to their state before the last drop of the previous sortie.
void DropperDrone::SetupDroneMP() {
    const int munition = MatchMunition();
    for (int slot = 0; slot < 4; ++slot) {
        SelectGrenadeForSlot(munition, DropSlot(slot));
        SelectPictureForSlot(munition, NadePictures(slot));
    }
    nadesDropped = 0;
    Show(launchButton, true);
    Show(nextButton, false);
    SelectSlot(0);
}

// Runs on the pilot's client and on the others: all of them spawn a copy and empty the hook, but
// only the owner goes on to the HUD and the count. Without a networked part the drone counts as
// owned here.
void DropperDrone::DropNetworked() {
    auto* networked = dynamic_cast<NetworkedDrone*>(droneMP.Get());
    const bool mine = !networked || networked->IsOwnedHere();
    for (const auto& handle : DropSlot(selectedDropSlot_)) {
        SceneObject* hook = handle.Get();
        if (!hook || !hook->ActiveSelf()) continue;
        const int munition = MatchMunition();
        const std::string name =
            munition >= 0 && munition < static_cast<int>(grenade.size()) ? grenade[munition] : "";
        SceneObject* dropped = GetScene().Spawn(name, hook->Position(), hook->Rotation());
        // Leaves before the hook is hidden, so after a failed spawn the hook stays loaded and the
        // count is unchanged.
        if (!dropped) {
            engine::log::Warning("bomber " + Object().Name() + ": no networked munition " +
                                 std::to_string(munition));
            return;
        }
        // The hook's model goes with the drop on every client, so the slot empties everywhere alike.
        hook->SetActive(false);
        for (const auto& c : dropped->Components())
            if (auto* munitionPart = dynamic_cast<NetworkedMunition*>(c.get())) {
                // The munition is told which drone released it before it is let go, so that link
                // is in place when the fall begins.
                if (networked) munitionPart->ReleasedBy(*networked);
                munitionPart->Drop(velocity);
            }
        if (!mine) return;
        TurnPicturesOff(NadePictures(selectedPictureSlot_));
        nadesDropped += 1;
        // With the default maxNades of 4, the fourth drop raises the count to 4 and swaps the
        // launch button for the next button; SetupDroneMP swaps them back.
        if (nadesDropped >= maxNades) {
            Show(launchButton, false);
            Show(nextButton, true);
        }
        return;
    }
    engine::log::Warning("No active grenades available to drop.");
}

}  // namespace game
