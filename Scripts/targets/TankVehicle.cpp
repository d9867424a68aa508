#include "Scripts/targets/TankVehicle.h"

namespace game {

void TankVehicle::Breaks() {}

}  // namespace game
