/*
 * Animates a drone that hovers on the spot: each frame it turns the rotors about one chosen local
 * axis, then sets its height from a sine of the runtime clock. The first frame stores the local
 * position, and later heights are offsets from that stored value, so no error builds up between
 * frames. The rotors turn whether or not the hover settings are usable.
 */
#include "Scripts/drones/MenuDrone.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace game {

void MenuDrone::Describe(engine::Describer<MenuDrone>& d) {
    d.Field("rotor", &MenuDrone::rotor)
        .Field("rotorsSpeed", &MenuDrone::rotorsSpeed)
        .Field("rotateX", &MenuDrone::rotateX)
        .Field("rotateY", &MenuDrone::rotateY)
        .Field("rotateZ", &MenuDrone::rotateZ)
        .Field("amplitude", &MenuDrone::amplitude)
        .Field("period", &MenuDrone::period)
        .Field("startPosition", &MenuDrone::startPosition);
}

void MenuDrone::OnFirstFrame() {
    startPosition = Object().LocalPosition();
}

void MenuDrone::OnFrame() {
    const float step = rotorsSpeed * Time().deltaTime;
    engine::Vec3 spin(0);
    if (rotateX)
        spin.x = step;
    else if (rotateY)
        spin.y = step;
    else if (rotateZ)
        spin.z = step;
    if (spin != engine::Vec3(0))
        for (auto& r : rotor)
            if (engine::SceneObject* o = r.Get()) o->Rotate(spin);

    // The negated comparison catches NaN as well as zero and negative periods.
    if (!(period > 0) || !std::isfinite(period)) {
        // No cycle length to divide by: the drone would be thrown to an undefined height, so it rests.
        if (!warnedPeriod_)
            engine::log::Warning("menu drone " + Object().Name() +
                                 ": period must be a positive number of seconds; it does not hover");
        warnedPeriod_ = true;
        Object().SetLocalPosition(startPosition);
        return;
    }
    const double phase = Time().time * 2.0 * static_cast<double>(engine::kPi) / period;
    // With amplitude 0.5 and period 1, a time of 0.25 gives a phase of pi / 2 and a lift of 0.5.
    const float lift = amplitude * static_cast<float>(std::sin(phase));
    Object().SetLocalPosition(startPosition + engine::Vec3(0, lift, 0));
}

}  // namespace game
