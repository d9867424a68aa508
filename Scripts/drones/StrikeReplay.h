// The observation view's instant replay. When a kamikaze drone's warhead goes off and the view passes to
// the observation drone, this takes the trail of poses the drone recorded on its way in (its
// DroneMovementReplay, closed with the pose at impact) and offers it on the REPLAY button. A replay flies a
// stand-in of the drone, with its warhead and detonator and a chase camera of its own, back along that
// trail; when it ends, or the player leaves the observation view, the stand-in is put away again.
#pragma once

#include <vector>

#include "Scripts/drones/DroneMovementReplay.h"
#include "engine/scene/Component.h"

namespace game {

class StrikeReplay : public engine::Component {
public:
    // The stand-in flown in the replay (a DroneMovementReplay and a camera that outranks the observation
    // camera); inactive except while a replay plays.
    engine::Handle<engine::SceneObject> replayDrone;
    // The stand-in's warhead models, in the order of the drone's warhead table.
    std::vector<engine::Handle<engine::SceneObject>> replayWarheads;
    engine::Handle<engine::SceneObject> replayButton;  // shown while there is a trail to replay
    engine::Handle<engine::SceneObject> replayBanner;  // shown while a replay plays
    float endHold = 0.8f;                              // s the stand-in stays at the impact point
    std::vector<TransformSnapshot> strikePath;         // the last strike's trail, oldest first

    // The view has just passed to the observation drone: take the trail of the drone that went off.
    void OnEnabled() override;
    // The player left the observation view: any replay stops and the stand-in goes away.
    void OnDisabled() override;

    // Bound to the REPLAY button. Ignored while a replay plays or without a trail of two poses.
    void Replay();

    static void Describe(engine::Describer<StrikeReplay>& d);

private:
    void TakeTrail();
    void EndReplay();
    engine::Routine Watch();
    bool StandInReplaying() const;
    bool playing_ = false;
};

}  // namespace game
