#include "Scripts/drones/StrikeReplay.h"

#include "Scripts/drones/DroneScript.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace game {

void StrikeReplay::Describe(engine::Describer<StrikeReplay>& d) {
    d.Field("replayDrone", &StrikeReplay::replayDrone)
        .Field("replayWarheads", &StrikeReplay::replayWarheads)
        .Field("replayButton", &StrikeReplay::replayButton)
        .Field("replayBanner", &StrikeReplay::replayBanner)
        .Field("endHold", &StrikeReplay::endHold)
        .Field("strikePath", &StrikeReplay::strikePath);
    d.Method("Replay", &StrikeReplay::Replay);
}

void StrikeReplay::OnEnabled() {
    TakeTrail();
    EndReplay();
}

void StrikeReplay::OnDisabled() {
    // The view is going (or the scene is being torn down): a replay stops with it. What hangs below this
    // object goes dark with it, and OnEnabled hides it for good next time; switching it off here, in the
    // middle of this object's own switch-off, would leave its components running.
    playing_ = false;
    for (const auto* handle : {&replayDrone, &replayBanner})
        if (engine::SceneObject* o = handle->Get(); o && !o->IsChildOf(&Object())) o->SetActive(false);
}

void StrikeReplay::TakeTrail() {
    strikePath.clear();
    // The drone whose warhead just went off is still in the scene until the end of this frame.
    DroneScript* struck = nullptr;
    for (DroneScript* drone : GetScene().FindComponents<DroneScript>())
        if (drone->hasExploded) struck = drone;
    if (!struck) return;
    if (auto* trail = struck->Get<DroneMovementReplay>()) {
        // Close the trail at the point of impact, so the replay ends where the warhead went off.
        trail->RecordMovement();
        strikePath = trail->movementHistory;
    }
    for (size_t i = 0; i < replayWarheads.size(); ++i) {
        engine::SceneObject* model = replayWarheads[i].Get();
        if (!model) continue;
        engine::SceneObject* carried =
            i < struck->warheadModel.size() ? struck->warheadModel[i].Get() : nullptr;
        model->SetActive(carried && carried->ActiveSelf());
    }
}

void StrikeReplay::Replay() {
    if (playing_ || strikePath.size() < 2) return;
    engine::SceneObject* standIn = replayDrone.Get();
    DroneMovementReplay* replay = standIn ? standIn->Get<DroneMovementReplay>() : nullptr;
    if (!replay) {
        engine::log::Error("replay on " + Object().Name() + ": replayDrone has no DroneMovementReplay");
        return;
    }
    standIn->SetActive(true);
    replay->movementHistory = strikePath;
    replay->timer = 0;
    replay->StartReplay();
    if (!replay->isReplaying) {  // it said why in the log
        standIn->SetActive(false);
        return;
    }
    playing_ = true;
    if (auto* button = replayButton.Get()) button->SetActive(false);
    if (auto* banner = replayBanner.Get()) banner->SetActive(true);
    StartRoutine(Watch());
}

bool StrikeReplay::StandInReplaying() const {
    engine::SceneObject* standIn = replayDrone.Get();
    auto* replay = standIn ? standIn->Get<DroneMovementReplay>() : nullptr;
    return replay && replay->isReplaying;
}

engine::Routine StrikeReplay::Watch() {
    // The condition captures only `this`: the routine ends with its owner, so nothing it names outlives it.
    co_await engine::Until([this] { return !StandInReplaying(); });
    // Hold on the impact point for a moment; the stand-in rides on the circling observation drone, so
    // it is put back on the last pose every frame.
    const TransformSnapshot last = strikePath.back();
    for (float held = 0; held < endHold; held += Time().deltaTime) {
        if (engine::SceneObject* o = replayDrone.Get())
            o->SetPositionAndRotation(last.Position, last.Rotation);
        co_await engine::NextFrame();
    }
    EndReplay();
}

void StrikeReplay::EndReplay() {
    playing_ = false;
    if (auto* standIn = replayDrone.Get()) standIn->SetActive(false);
    if (auto* banner = replayBanner.Get()) banner->SetActive(false);
    if (auto* button = replayButton.Get()) button->SetActive(strikePath.size() >= 2);
}

}  // namespace game
