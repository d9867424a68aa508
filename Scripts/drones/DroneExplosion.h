// The explosion effect a warhead leaves behind. Its visuals and sound are in its template; the component
// only checks, along the contact normal, whether the blast met an ammunition shape, for diagnostics.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace game {

class DroneExplosion : public engine::Component {
public:
    DroneExplosion();

    int vehicleLayerMask = 0;  // the "Vehicle" layer, built when the component is made
    float maxRaycastDistance = 1;

    void OnFirstFrame() override;

    static void Describe(engine::Describer<DroneExplosion>& d);
};

}  // namespace game
