// Stand-in until free play is built: the recount only counts its calls.
#include "Scripts/modes/Freeplay.h"

namespace game {

void Freeplay::ResetEnemyStatus() {
    ++resetEnemyStatusCalls;
}

void Freeplay::EnableRandomObject() {
    ++enableRandomObjectCalls;
}

void Freeplay::Describe(engine::Describer<Freeplay>& d) {
    d.Field("droneSelected", &Freeplay::droneSelected);
    d.Method("ResetEnemyStatus", &Freeplay::ResetEnemyStatus)
        .Method("EnableRandomObject", &Freeplay::EnableRandomObject);
}

}  // namespace game
