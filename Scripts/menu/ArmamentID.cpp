/*
 * Keeps an integer and writes it to its labels, on the first frame and again after every step.
 */
#include "Scripts/menu/ArmamentID.h"

#include "engine/core/Format.h"

namespace game {

void ArmamentID::OnFirstFrame() {
    Refresh();
}

void ArmamentID::Add() {
    ++count;
    Refresh();
}

void ArmamentID::Subtract() {
    --count;
    Refresh();
}

// Other code that writes count directly must wait for the next step to see it shown, since this is
// private. Empty label handles are skipped.
void ArmamentID::Refresh() {
    const std::string text = engine::FormatInt(count);
    for (const auto& label : reference)
        if (auto* l = label.Get()) l->SetText(text);
}

void ArmamentID::Describe(engine::Describer<ArmamentID>& d) {
    d.Field("index", &ArmamentID::index)
        .Field("count", &ArmamentID::count)
        .Field("isKamikaze", &ArmamentID::isKamikaze)
        .Field("isLauncher", &ArmamentID::isLauncher)
        .Field("reference", &ArmamentID::reference);
    d.Method("Add", &ArmamentID::Add).Method("Subtract", &ArmamentID::Subtract);
}

}  // namespace game
