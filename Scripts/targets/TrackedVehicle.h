// Animates a tracked vehicle from its hull's motion: sprockets, idlers and road wheels turn with the
// speed of their side, the belts' lower runs follow the road wheels on their suspension, and the belts
// scroll. A hull at rest leaves everything still.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/render/TrackBelt.h"
#include "engine/scene/Component.h"

namespace game {

class TrackedVehicle : public engine::Component {
public:
    using TransformList = std::vector<engine::Handle<engine::SceneObject>>;

    engine::Handle<engine::RigidBody> rb;  // the hull's own body unless the scene names another
    TransformList wheelsR, wheelsL;        // road wheels, front to back
    engine::Handle<engine::SceneObject> sproketR, sproketL;
    engine::Handle<engine::SceneObject> frontR, frontL;
    engine::Handle<engine::render::TrackBelt> trackL, trackR;
    bool sprocketsInvert = false;
    float sprocketDuration = 1;
    float trackHeight = 0.1f;   // metres
    float wheelRadius = 0.31f;  // metres
    float duration = 1;

    void OnCreated() override;
    void OnFrame() override;
    void OnDisabled() override;

    static void Describe(engine::Describer<TrackedVehicle>& d) {
        d.Field("rb", &TrackedVehicle::rb)
            .Field("wheelsR", &TrackedVehicle::wheelsR)
            .Field("wheelsL", &TrackedVehicle::wheelsL)
            .Field("sproketR", &TrackedVehicle::sproketR)
            .Field("sproketL", &TrackedVehicle::sproketL)
            .Field("frontR", &TrackedVehicle::frontR)
            .Field("frontL", &TrackedVehicle::frontL)
            .Field("trackL", &TrackedVehicle::trackL)
            .Field("trackR", &TrackedVehicle::trackR)
            .Field("sprocketsInvert", &TrackedVehicle::sprocketsInvert)
            .Field("sprocketDuration", &TrackedVehicle::sprocketDuration)
            .Field("trackHeight", &TrackedVehicle::trackHeight)
            .Field("wheelRadius", &TrackedVehicle::wheelRadius)
            .Field("duration", &TrackedVehicle::duration);
    }

private:
    void ShapeBelt(engine::render::TrackBelt* belt, const TransformList& wheels) const;
    void RestBelts(bool resting);
    // The last full pass ran with the hull asleep, at this hull transform version and physics step.
    bool restingPass_ = false;
    uint64_t restingVersion_ = 0;
    uint64_t restingStep_ = 0;
};

}  // namespace game
