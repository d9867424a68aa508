// Stand-in until free play is built: the recount and the next target do nothing yet.
#include "Scripts/modes/Freeplay.h"

namespace game {

void Freeplay::ResetEnemyStatus() {}

void Freeplay::EnableRandomObject() {}

void Freeplay::Describe(engine::Describer<Freeplay>& d) {
    d.Field("droneSelected", &Freeplay::droneSelected);
    d.Method("ResetEnemyStatus", &Freeplay::ResetEnemyStatus)
        .Method("EnableRandomObject", &Freeplay::EnableRandomObject);
}

}  // namespace game
