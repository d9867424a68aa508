/*
 * Fills the debrief labels from the stored match counters each time the panel is enabled, passes
 * the money on and then zeroes the counters. The values are read into locals first, because the
 * same pass clears their keys.
 */
#include "Scripts/multiplayer/Debrief_MP.h"

#include <string>

#include "Scripts/menu/MenuManager.h"
#include "Scripts/menu/ProgressStore.h"
#include "engine/prefs/PreferenceSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextLabel.h"

namespace game {

namespace {

void Set(const engine::Handle<engine::ui::TextLabel>& label, int value) {
    if (auto* l = label.Get()) l->SetText(std::to_string(value));
}

}  // namespace

void Debrief_MP::Describe(engine::Describer<Debrief_MP>& d) {
    d.Field("kills", &Debrief_MP::kills)
        .Field("deaths", &Debrief_MP::deaths)
        .Field("kd", &Debrief_MP::kd)
        .Field("moneyEarned", &Debrief_MP::moneyEarned)
        .Field("menuManager", &Debrief_MP::menuManager);
}

void Debrief_MP::OnEnabled() {
    engine::PreferenceStore* prefs = engine::Preferences(GetRuntime());
    if (!prefs) return;
    const int k = prefs->GetInt("Kills", 0), d = prefs->GetInt("Deaths", 0),
              money = prefs->GetInt("MP_Money", 0);
    Set(kills, k);
    Set(deaths, d);
    Set(moneyEarned, money);
    // Whole-number division: 7 kills and 2 deaths show 3, and zero deaths shows 0 rather than
    // dividing by zero.
    Set(kd, d != 0 ? k / d : 0);
    if (!menuManager) {
        auto found = GetScene().FindComponents<MenuManager>(true);
        if (!found.empty()) menuManager = engine::HandleTo(found.front());
    }
    if (MenuManager* menu = menuManager.Get()) menu->MoneyInTransit = money;
    for (const char* key : {"Kills", "Deaths", "MP_Money", keys::MP_Round_Ended})
        prefs->SetInt(key, 0);
    // Flushed at once, so the cleared counters do not wait for a later save.
    prefs->Flush();
}

}  // namespace game
