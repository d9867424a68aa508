/*
 * Paints one feed line: the colour name picks the lower end of a gradient that starts white, then
 * the message goes into the same label.
 */
#include "Scripts/modes/KillFeedElement.h"

#include "engine/scene/SceneObject.h"

namespace game {

void KillFeedElement::Instantiation(const std::string& color, const std::string& message) {
    engine::ui::TextLabel* label = text.Get();
    if (!label) return;
    const engine::Vec4 white{1, 1, 1, 1};
    // Null stands for a name outside the three, and the gradient call is skipped for it while the
    // text is still set.
    const engine::Vec4* bottom = nullptr;
    if (color == "Yellow")
        bottom = &yellow;
    else if (color == "Orange")
        bottom = &orange;
    else if (color == "Red")
        bottom = &red;
    // Any other name, "White" included, keeps the template's colouring on purpose.
    if (bottom) label->SetGradient(white, white, *bottom, *bottom);
    label->SetText(message);
}

void KillFeedElement::Describe(engine::Describer<KillFeedElement>& d) {
    d.Field("text", &KillFeedElement::text)
        .Field("yellow", &KillFeedElement::yellow)
        .Field("orange", &KillFeedElement::orange)
        .Field("red", &KillFeedElement::red);
}

}  // namespace game
