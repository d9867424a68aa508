/*
 * Fills a scoreboard line and works out its ratio from the texts it shows. Fill writes the labels
 * and GetKD parses them back, so the ratio follows whatever the labels say.
 */
#include "Scripts/multiplayer/ScoreboardItem.h"

#include <charconv>
#include <string>

#include "engine/ui/TextLabel.h"

namespace game {

namespace {

float Number(const engine::Handle<engine::ui::TextLabel>& label) {
    const engine::ui::TextLabel* l = label.Get();
    if (!l) return 0;
    const std::string& t = l->text;
    float value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole text must be a number: 12 passes, while 12x or an empty text gives 0.
    if (error != std::errc() || end != t.data() + t.size()) return 0;
    return value;
}

void Set(const engine::Handle<engine::ui::TextLabel>& label, std::string text) {
    if (engine::ui::TextLabel* l = label.Get()) l->SetText(std::move(text));
}

}  // namespace

void ScoreboardItem::Describe(engine::Describer<ScoreboardItem>& d) {
    d.Field("Name", &ScoreboardItem::Name)
        .Field("Kills", &ScoreboardItem::Kills)
        .Field("Deaths", &ScoreboardItem::Deaths);
}

float ScoreboardItem::GetKD() const {
    const float k = Number(Kills), d = Number(Deaths);
    // With 6 kills and 4 deaths this is 1.5.
    return d != 0 ? k / d : k;
}

void ScoreboardItem::Fill(const std::string& name, int kills, int deaths) {
    Set(Name, name);
    Set(Kills, std::to_string(kills));
    Set(Deaths, std::to_string(deaths));
}

}  // namespace game
