/*
 * Runs a bombing mission from setup to the return to the menu. The first frame takes the mission
 * index from the carrier, shows that mission's map and pictures and counts its targets. The
 * counters are plain fields that other code changes, so nothing here reacts until UpdateStatus or
 * CheckIfNoMore is called. Once targets or grenades run out, a countdown routine leads to
 * MainMenu, which writes the outcome to the carrier before it asks for the menu scene.
 */
#include "Scripts/modes/DropperMissionScript.h"

#include "Scripts/modes/DataCarrier.h"
#include "Scripts/modes/KillFeed.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/input/FlightRecorder.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/TextLabel.h"

namespace game {

namespace {

constexpr const char* kMenuScene = "Menu";

// An unlinked label is skipped, so a scene may leave out any of these texts.
void SetText(const engine::Handle<engine::ui::TextLabel>& label, std::string text) {
    if (auto* l = label.Get()) l->SetText(std::move(text));
}

// Gives null both for an index outside the list and for an empty link, so callers need only one
// test.
engine::SceneObject* Entry(const std::vector<engine::Handle<engine::SceneObject>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[index].Get();
}

}  // namespace

void DropperMissionScript::Describe(engine::Describer<DropperMissionScript>& d) {
    d.Field("mainCamera", &DropperMissionScript::mainCamera)
        .Field("drone", &DropperMissionScript::drone)
        .Field("dataCarrier", &DropperMissionScript::dataCarrier)
        .Field("callsign", &DropperMissionScript::callsign)
        .Field("killfeed", &DropperMissionScript::killfeed)
        .Field("killed", &DropperMissionScript::killed)
        .Field("damaged", &DropperMissionScript::damaged)
        .Field("left", &DropperMissionScript::left)
        .Field("killedText", &DropperMissionScript::killedText)
        .Field("damagedText", &DropperMissionScript::damagedText)
        .Field("leftText", &DropperMissionScript::leftText)
        .Field("endScreen", &DropperMissionScript::endScreen)
        .Field("endScreenTimer", &DropperMissionScript::endScreenTimer)
        .Field("nadesLeft", &DropperMissionScript::nadesLeft)
        .Field("warheadUnlocked", &DropperMissionScript::warheadUnlocked)
        .Field("mapObject", &DropperMissionScript::mapObject)
        .Field("targetPics", &DropperMissionScript::targetPics)
        .Field("missionVehicles", &DropperMissionScript::missionVehicles)
        .Field("vehicles", &DropperMissionScript::vehicles)
        .Field("sceneIndex", &DropperMissionScript::sceneIndex);
    d.Method("StartMission", &DropperMissionScript::StartMission)
        .Method("UpdateStatus", &DropperMissionScript::UpdateStatus)
        .Method("CheckIfNoMore", &DropperMissionScript::CheckIfNoMore)
        .Method("MainMenu", &DropperMissionScript::MainMenu);
}

// Looks the carrier up anew on each call and keeps the result in dataCarrier. With no live carrier
// the wired link decides, and that may be empty, so callers must test for null.
DataCarrier* DropperMissionScript::Carrier() {
    // The scene brings a carrier of its own for a start without the menu; after the menu, that copy gives
    // way to the live one holding the player's choices, so the live one wins over the wired one.
    if (DataCarrier* live = DataCarrier::GetInstance()) dataCarrier = engine::HandleTo(live);
    return dataCarrier.Get();
}

void DropperMissionScript::OnFirstFrame() {
    // Stays 0, the first mission, when there is no carrier to name another.
    int m = 0;
    if (DataCarrier* carrier = Carrier()) {
        m = carrier->missionIndex;
        // An empty list from the carrier leaves the header's default in place: first munition
        // open, the other three locked.
        if (!carrier->unlockedWarheadBomber.empty()) warheadUnlocked = carrier->unlockedWarheadBomber;
        SetText(callsign, carrier->callsign);
        carrier->isDropMission = true;
        carrier->hasStats = true;
    } else {
        engine::log::Warning(
            "DropperMissionScript: no DataCarrier; playing mission 1 and keeping no results");
    }

    // The group is the only entry the mission can't do without; a missing map or picture is just
    // passed over below.
    engine::SceneObject* group = Entry(missionVehicles, m);
    if (!group) {
        engine::log::Error("DropperMissionScript: this scene has no mission " + std::to_string(m + 1) +
                           "; nothing to bomb");
        UpdateStatus();
        return;
    }
    if (auto* map = Entry(mapObject, m)) map->SetActive(true);
    if (auto* pics = Entry(targetPics, m)) pics->SetActive(true);

    // The children are listed before any is detached, because detaching shrinks the group and
    // would shift the indexes of a loop running over it directly.
    std::vector<engine::SceneObject*> children;
    for (size_t c = 0; c < group->ChildCount(); ++c)
        children.push_back(group->Child(c));
    for (engine::SceneObject* child : children) {
        vehicles.push_back(child->Self());
        // Adds to whatever count the field already holds, one for each direct child; deeper
        // descendants are not counted.
        left += 1;
    }
    // From here on the targets are reached through vehicles, since the group no longer holds them.
    for (engine::SceneObject* child : children)
        child->SetParent(nullptr, true);
    UpdateStatus();
}

void DropperMissionScript::StartMission() {
    if (auto* cam = mainCamera.Get()) cam->SetActive(false);
    if (auto* d = drone.Get()) d->SetActive(true);
    if (auto* recorder = engine::input::FlightRecorder::Of(GetRuntime())) recorder->FlightStarted();
}

// Whoever changes a counter must call this afterwards, or the labels keep showing the old number.
void DropperMissionScript::UpdateStatus() {
    SetText(killedText, "Killed: " + std::to_string(killed));
    SetText(damagedText, "Damaged: " + std::to_string(damaged));
    SetText(leftText, "Left: " + std::to_string(left));
}

// Meant to be called after a target or grenade count changes. Each call that finds the mission
// over starts a countdown of its own.
void DropperMissionScript::CheckIfNoMore() {
    // Both counts must be above zero to play on: 2 targets with 0 grenades ends the mission, and
    // so does 0 targets with 3 grenades.
    if (left > 0 && nadesLeft > 0) return;
    if (auto* recorder = engine::input::FlightRecorder::Of(GetRuntime())) recorder->FlightEnded();
    if (auto* screen = endScreen.Get()) screen->SetActive(true);
    StartRoutine(EndScreenCountdown(3));
}

// Takes one frame's time off per pass, so 3 seconds at 0.5 a frame is six passes. A time of zero
// or less goes straight to the menu.
engine::Routine DropperMissionScript::EndScreenCountdown(float time) {
    float t = time;
    while (t > 0) {
        t -= Time().deltaTime;
        SetText(endScreenTimer, "LOADING DEBRIEF IN: " + engine::FormatFloat(t));
        co_await engine::NextFrame();
    }
    MainMenu();
}

void DropperMissionScript::MainMenu() {
    if (DataCarrier* carrier = Carrier()) {
        // The outcome is judged now, not when the countdown began: a last target lost during those
        // three seconds still turns FAILURE into SUCCESS. Leaving early with targets standing
        // counts as FAILURE.
        carrier->missionStatus = left <= 0 ? "SUCCESS" : "FAILURE";
        carrier->isFreeplay = false;
        carrier->isDropMission = true;
        carrier->hasStats = true;
        carrier->sceneIndex = sceneIndex;
    }
    // Two events ending the mission in the same moment run two countdowns; the menu loads once.
    if (menuRequested_) return;
    // Set before the load is requested and not cleared here, so later calls still refresh the
    // carrier's results but ask for no second load.
    menuRequested_ = true;
    if (GetRuntime().Content().HasScene(kMenuScene))
        GetRuntime().LoadSceneInBackground(kMenuScene);
    else
        engine::log::Warning("DropperMissionScript: there is no \"Menu\" scene to go back to");
}

}  // namespace game
