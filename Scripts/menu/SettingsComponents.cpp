/*
 * Binds each settings component class to a string equal to its class name in the registry passed
 * in, so all four class headers are needed here.
 */
#include "Scripts/menu/SettingsComponents.h"

#include "Scripts/menu/ControlsPage.h"
#include "Scripts/menu/RateCurveGraph.h"
#include "Scripts/menu/SavedSettings.h"
#include "Scripts/menu/ValueBars.h"

namespace game {

void RegisterSettingsComponents(engine::TypeRegistry& types) {
    types.Register<SavedSettings>("SavedSettings");
    types.Register<ControlsPage>("ControlsPage");
    types.Register<ValueBars>("ValueBars");
    types.Register<RateCurveGraph>("RateCurveGraph");
}

}  // namespace game
