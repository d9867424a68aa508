/*
 * Exposes the plate's link to its TankArmor as a described field.
 */
#include "Scripts/targets/ArmorPart.h"

#include "Scripts/targets/TankArmor.h"
#include "engine/scene/SceneObject.h"

namespace game {

void ArmorPart::Describe(engine::Describer<ArmorPart>& d) {
    d.Field("armor", &ArmorPart::armor);
}

}  // namespace game
