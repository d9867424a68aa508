/*
 * Copies two names and their colours into the labels once, at the first frame, so whoever creates
 * the line must fill those fields before then; later changes to them are not picked up here.
 */
#include "Scripts/multiplayer/KillFeedElementMP.h"

namespace game {

void KillFeedElementMP::Describe(engine::Describer<KillFeedElementMP>& d) {
    d.Field("player1", &KillFeedElementMP::player1)
        .Field("player2", &KillFeedElementMP::player2)
        .Field("player1Text", &KillFeedElementMP::player1Text)
        .Field("player2Text", &KillFeedElementMP::player2Text)
        .Field("red", &KillFeedElementMP::red)
        .Field("blue", &KillFeedElementMP::blue)
        .Field("player1Color", &KillFeedElementMP::player1Color)
        .Field("player2Color", &KillFeedElementMP::player2Color);
}

void KillFeedElementMP::OnFirstFrame() {
    // An empty handle skips its own label only.
    if (auto* label = player1Text.Get()) {
        label->SetText(player1);
        label->SetColor(player1Color);
    }
    if (auto* label = player2Text.Get()) {
        label->SetText(player2);
        label->SetColor(player2Color);
    }
}

}  // namespace game
